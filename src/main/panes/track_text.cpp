/*
 * Turns track fields into the texts that the track list, its filter and the status line show:
 * column headings, cell texts with units, sizes in powers of 1024, and hh:mm:ss totals. Negative
 * numbers mean an unknown value and show as an empty cell, or as a "+" after a total.
 * SummarizeTracks counts tracks and their lengths, preferring the read length over the imported
 * one. FormatDurationSummary then turns that count into the status text.
 */
#include "main/panes/track_text.h"

#include "library/track_sort.h"
#include "main/session/session.h"

#include <cstdio>
#include <iterator>

namespace {

// A negative value is unknown and gives an empty cell: a bitrate of -1 shows nothing, 320 shows
// "320 kbps".
std::wstring FormatNumberWithUnit(int value, const wchar_t* unit) {
    if (value < 0) {
        return {};
    }
    return std::to_wstring(value) + unit;
}

// Pads only values below 10, so an hour count of 123 stays "123" and is never cut.
void AppendTwoDigits(std::wstring& text, std::int64_t value) {
    if (value < 10) {
        text += L'0';
    }
    text += std::to_wstring(value);
}

}  // namespace

// An id that no case matches falls through to an empty heading.
std::wstring GetTrackColumnName(TrackColumnId id) {
    switch (id) {
    case TrackColumnId::Title: return T(UiText::TitleColumn);
    case TrackColumnId::Artist: return T(UiText::ArtistColumn);
    case TrackColumnId::Album: return T(UiText::AlbumColumn);
    case TrackColumnId::Duration: return T(UiText::DurationColumn);
    case TrackColumnId::Comment: return T(UiText::CommentColumn);
    case TrackColumnId::Path: return T(UiText::PathColumn);
    case TrackColumnId::TrackNumber: return T(UiText::TrackNumberColumn);
    case TrackColumnId::Year: return T(UiText::YearColumn);
    case TrackColumnId::Genre: return T(UiText::GenreColumn);
    case TrackColumnId::AlbumArtist: return T(UiText::AlbumArtistColumn);
    case TrackColumnId::DiscNumber: return T(UiText::DiscNumberColumn);
    case TrackColumnId::Format: return T(UiText::FormatColumn);
    case TrackColumnId::Bitrate: return T(UiText::BitrateColumn);
    case TrackColumnId::SampleRate: return T(UiText::SampleRateColumn);
    case TrackColumnId::FileSize: return T(UiText::FileSizeColumn);
    case TrackColumnId::DateModified: return T(UiText::DateModifiedColumn);
    }
    return {};
}

// For example, 1536 divides once to 1.5, giving "1.5 KB". 1023 never divides and prints as the
// exact integer "1023 B", with no decimal.
std::wstring FormatFileSize(std::uint64_t bytes) {
    static constexpr const wchar_t* Units[] = {L"B", L"KB", L"MB", L"GB", L"TB"};
    constexpr int UnitCount = 5;
    double value = static_cast<double>(bytes);
    int unit = 0;
    // Division stops at TB, so any larger size stays in TB with a bigger number.
    while (value >= 1024.0 && unit + 1 < UnitCount) {
        value /= 1024.0;
        ++unit;
    }
    if (unit == 0) {
        return std::to_wstring(bytes) + L" " + Units[0];
    }
    // "%.1f" rounds to the nearest tenth exactly as fixed stream output with precision 1 does.
    wchar_t number[400];
    std::swprintf(number, std::size(number), L"%.1f", value);
    return std::wstring(number) + L" " + Units[unit];
}

std::wstring GetTrackColumnDisplayText(const Track& track, TrackColumnId id) {
    switch (id) {
    case TrackColumnId::Title: return GetShownTitle(track);
    case TrackColumnId::Artist: return track.artist;
    case TrackColumnId::Album: return track.album;
    case TrackColumnId::Duration:
        // The tag's duration text wins; the imported EXTINF length is formatted only when that
        // text is empty.
        return track.duration.empty() ? FormatDuration(track.extinfDuration) : track.duration;
    case TrackColumnId::Comment: return track.comment;
    case TrackColumnId::Path: return track.path;
    case TrackColumnId::TrackNumber: return track.trackNumber;
    case TrackColumnId::Year: return track.year;
    case TrackColumnId::Genre: return track.genre;
    case TrackColumnId::AlbumArtist: return track.albumArtist;
    case TrackColumnId::DiscNumber: return track.discNumber;
    case TrackColumnId::Format: return track.format;
    case TrackColumnId::Bitrate: return FormatNumberWithUnit(track.bitrate, L" kbps");
    case TrackColumnId::SampleRate: return FormatNumberWithUnit(track.sampleRate, L" Hz");
    // hasFileSize decides whether the cell is shown, so a known size of 0 still shows "0 B".
    case TrackColumnId::FileSize: return track.hasFileSize ? FormatFileSize(track.fileSize) : std::wstring();
    case TrackColumnId::DateModified: return track.dateModified;
    }
    return {};
}

// Duration counts here even though its cell is text, so lengths line up on the right with the
// other numbers.
bool IsNumberColumn(TrackColumnId id) {
    switch (id) {
    case TrackColumnId::Duration:
    case TrackColumnId::TrackNumber:
    case TrackColumnId::Year:
    case TrackColumnId::DiscNumber:
    case TrackColumnId::Bitrate:
    case TrackColumnId::SampleRate:
    case TrackColumnId::FileSize:
        return true;
    default:
        return false;
    }
}

int GetEffectiveDurationSeconds(const Track& track) {
    // A read length of 0 is known and wins over the imported one; only a negative value falls
    // through.
    if (track.durationSeconds >= 0) {
        return track.durationSeconds;
    }
    if (track.extinfDuration >= 0) {
        return track.extinfDuration;
    }
    return -1;
}

// For example, 3665 gives hours 1, minutes 61 - 60 = 1 and seconds 5, so "01:01:05". Subtracting
// hours * 60 keeps minutes within the hour.
std::wstring FormatTotalDuration(std::int64_t totalSeconds) {
    const std::int64_t hours = totalSeconds / 3600;
    const std::int64_t minutes = totalSeconds / 60 - hours * 60;
    const std::int64_t seconds = totalSeconds % 60;
    std::wstring text;
    AppendTwoDigits(text, hours);
    text += L':';
    AppendTwoDigits(text, minutes);
    text += L':';
    AppendTwoDigits(text, seconds);
    return text;
}

DurationSummary SummarizeTracks(const Playlist& playlist, const std::vector<int>* indices) {
    DurationSummary summary;
    const auto count = [&summary](const Track& track) {
        ++summary.trackCount;
        const int seconds = GetEffectiveDurationSeconds(track);
        if (seconds < 0) {
            summary.hasUnknownDuration = true;
        } else {
            summary.totalSeconds += seconds;
        }
    };
    // A null indices counts the whole playlist, whereas an empty vector counts nothing.
    if (indices == nullptr) {
        for (const Track& track : playlist.tracks) {
            count(track);
        }
        return summary;
    }
    for (int index : *indices) {
        // Out-of-range indices are skipped and not counted; a repeated index is counted each time
        // it appears.
        if (index >= 0 && static_cast<std::size_t>(index) < playlist.tracks.size()) {
            count(playlist.tracks[static_cast<std::size_t>(index)]);
        }
    }
    return summary;
}

std::wstring FormatDurationSummary(const DurationSummary& summary) {
    std::wstring text = std::to_wstring(summary.trackCount);
    // Only a count of exactly 1 takes the singular text; 0 takes the plural.
    text += T(summary.trackCount == 1 ? UiText::TrackStatus : UiText::TracksStatus);
    text += FormatTotalDuration(summary.totalSeconds);
    if (summary.hasUnknownDuration) {
        text += L'+';
    }
    return text;
}

// For example, {4,5,6} is true; {4,6} is false, and so is {4,4}, because the second index must be
// 5.
bool AreIndicesContiguous(const std::vector<int>& indices) {
    if (indices.empty()) {
        return false;
    }
    for (std::size_t position = 0; position < indices.size(); ++position) {
        // The sum is done in 64 bits, so a first index near INT_MAX plus the position cannot
        // overflow.
        if (static_cast<std::int64_t>(indices[position]) != static_cast<std::int64_t>(indices[0]) +
                                                              static_cast<std::int64_t>(position)) {
            return false;
        }
    }
    return true;
}
