/*
 * Builds Track values for the tests. StaleTrack fills every field with a marker value, so a test
 * can see which fields a reader overwrote and which it kept. MakeLibraryTracks makes count tracks
 * with every field set, cycling through three artists and twelve-track albums, so that large
 * libraries can be produced cheaply.
 */
#include "support/test_tracks.h"

Track StaleTrack(const std::wstring& path) {
    Track track;
    track.title = L"stale title";
    track.artist = L"stale artist";
    track.album = L"stale album";
    track.comment = L"stale comment";
    track.duration = L"72:01";
    // 4321 seconds is 72 × 60 + 1, which agrees with the "72:01" text above.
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

std::vector<Track> MakeLibraryTracks(std::size_t count) {
    const wchar_t* const artists[] = {L"Nils Frahm", L"Sigur R\u00F3s", L"\u5B87\u591A\u7530\u30D2\u30AB\u30EB"};
    std::vector<Track> tracks(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::wstring number = std::to_wstring(i);
        // Artists cycle with the index: tracks 0, 3 and 6 share the first artist, and tracks 1, 4
        // and 7 the second.
        const std::wstring artist = artists[i % 3];
        Track& track = tracks[i];
        track.title = L"Song \U0001F3B5 " + number;
        track.artist = artist;
        // Integer division gathers twelve tracks per album: indexes 0–11 are album 0 and 12–23 are
        // album 1.
        track.album = L"Album \u591C\u660E\u3051 " + std::to_wstring(i / 12);
        track.comment = L"Recorded live, \"take\" " + number;
        track.duration = L"04:05";
        track.durationSeconds = 245;
        // The path is built from the artist, the album and the index, so no two indexes share a
        // path.
        track.path = L"D:\\Music\\" + artist + L"\\Album " + std::to_wstring(i / 12) + L"\\" + number + L".flac";
        track.extinfText = artist + L" - Song " + number;
        track.extinfDuration = 245;
        // The track number restarts with each album: index 12 gives "1/12" and index 23 gives
        // "12/12".
        track.trackNumber = std::to_wstring(i % 12 + 1) + L"/12";
        track.year = L"2013";
        track.genre = L"Ambient";
        track.albumArtist = artist;
        track.discNumber = L"1/1";
        track.format = L"FLAC";
        track.bitrate = 912;
        track.sampleRate = 44100;
        // The size grows by one for each index, so every track also has a file size of its own.
        track.fileSize = 30000000 + i;
        track.hasFileSize = true;
        track.dateModified = L"2023-11-05 21:14";
    }
    return tracks;
}
