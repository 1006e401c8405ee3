#pragma once

// What the track list and the status line show, as pure functions of the model.

#include "app_state/app_state.h"
#include "playlist/playlist.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The totals of a set of tracks.
struct DurationSummary {
    std::size_t trackCount = 0;
    std::int64_t totalSeconds = 0;    // of the known durations
    bool hasUnknownDuration = false;  // some counted track has none

    bool operator==(const DurationSummary&) const = default;
};

// The column heading in the language of this run; empty for an id outside the catalogue.
std::wstring GetTrackColumnName(TrackColumnId id);

// Powers of 1024 up to TB: "512 B", "1.5 KB", "1048576.0 TB".
std::wstring FormatFileSize(std::uint64_t bytes);

// The Title column shows the file name when the tags and the playlist file give no title.
std::wstring GetTrackColumnDisplayText(const Track& track, TrackColumnId id);

// Columns of numbers, which line up on the right: track, disc, year, bitrate, sample rate, size, length.
bool IsNumberColumn(TrackColumnId id);

// The read length, else the imported one, else -1.
int GetEffectiveDurationSeconds(const Track& track);

// hh:mm:ss with the hours always shown and never cut: "100:00:00".
std::wstring FormatTotalDuration(std::int64_t totalSeconds);

// Every track when indices is null, else those at the indices inside the playlist.
DurationSummary SummarizeTracks(const Playlist& playlist, const std::vector<int>* indices);

// "3 tracks / 00:11:05", with "+" when some length is unknown.
std::wstring FormatDurationSummary(const DurationSummary& summary);

// Ascending without gaps or repeats; false for none.
bool AreIndicesContiguous(const std::vector<int>& indices);
