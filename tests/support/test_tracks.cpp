#include "support/test_tracks.h"

Track StaleTrack(const std::wstring& path) {
    Track track;
    track.title = L"stale title";
    track.artist = L"stale artist";
    track.album = L"stale album";
    track.comment = L"stale comment";
    track.duration = L"72:01";
    track.durationSeconds = 4321;
    track.path = path;
    track.extinfText = L"Imported title";
    track.extinfDuration = 77;
    track.trackNumber = L"99";
    track.year = L"1901";
    track.genre = L"stale genre";
    track.albumArtist = L"stale album artist";
    track.discNumber = L"9/9";
    track.format = L"STALE";
    track.bitrate = 999;
    track.sampleRate = 12345;
    track.fileSize = 1;
    track.hasFileSize = true;
    track.dateModified = L"1970-01-01 00:00";
    return track;
}
