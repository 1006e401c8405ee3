/*
 * Builds the same AppState on every run for the benchmarks. MakeLibrary seeds one Random and has
 * MakeCatalogue turn the fixed artist and word tables into albums of tagged tracks. It then fills
 * each playlist with copies of catalogue tracks, some in album runs and some as single picks.
 * Every draw comes from that one generator in a fixed sequence, so adding, removing or reordering
 * a draw changes everything generated after it. MakeTitle, MakeFileName, MakeDate and PadNumber
 * shape the text fields, and MakeUnreadTrack cuts a tagged track down to what an unread import
 * holds.
 */
#pragma once

// A generated library tagged as real ones are: Latin, accented and Japanese names, whole albums in a
// row and single picks, some tracks only imported and never read. The same for every run.

#include "app_state/app_state.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace benchmark_library {

// A small fixed generator, so every compiler and run builds the same library.
struct Random {
    // The start must not be zero: shifting and xoring zero gives zero, so Next would return 0
    // forever.
    std::uint64_t state = 0x9E3779B97F4A7C15u;

    // One xorshift step over the whole 64-bit state; the value handed back is bits 16 through 47
    // of the new state.
    std::uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint32_t>(state >> 16);
    }

    // Reduces by remainder to 0 through count - 1, so count must be positive; Below(7) gives 0 to
    // 6.
    int Below(int count) { return static_cast<int>(Next() % static_cast<std::uint32_t>(count)); }

    // Below(100) is 0 to 99, so Chance(0) is never true and Chance(100) always is.
    bool Chance(int percent) { return Below(100) < percent; }

    // The count comes from the array's type, so the remainder keeps every pick inside the array.
    template <typename Element, std::size_t Count>
    const Element& Pick(const Element (&elements)[Count]) {
        return elements[Next() % Count];
    }
};

// Chooses which word pool MakeTitle draws an artist's album and track titles from.
enum class Script { English, Latin, Japanese };

struct ArtistEntry {
    const wchar_t* name;
    const wchar_t* genre;
    Script script;
};

// The catalogue walks these entries in order, and each artist's genre goes to every one of its
// tracks. Adding or moving an entry therefore changes the whole generated library.
const ArtistEntry Artists[] = {
    {L"Nils Frahm", L"Ambient", Script::English},
    {L"The National", L"Indie Rock", Script::English},
    {L"Radiohead", L"Alternative", Script::English},
    {L"Miles Davis", L"Jazz", Script::English},
    {L"John Coltrane", L"Jazz", Script::English},
    {L"Portishead", L"Trip Hop", Script::English},
    {L"Massive Attack", L"Trip Hop", Script::English},
    {L"Fleetwood Mac", L"Rock", Script::English},
    {L"Joni Mitchell", L"Folk", Script::English},
    {L"Nick Drake", L"Folk", Script::English},
    {L"Boards of Canada", L"Electronic", Script::English},
    {L"Aphex Twin", L"Electronic", Script::English},
    {L"Khruangbin", L"Psychedelic", Script::English},
    {L"Kraftwerk", L"Electronic", Script::English},
    {L"Daft Punk", L"House", Script::English},
    {L"Yann Tiersen", L"Soundtrack", Script::English},
    {L"Amon Tobin", L"Electronic", Script::English},
    {L"Caf\u00E9 Tacvba", L"Rock en espa\u00F1ol", Script::Latin},
    {L"Ry\u014Dji Ikeda", L"Electronic", Script::Latin},
    {L"Sigur R\u00F3s", L"Post-Rock", Script::Latin},
    {L"Bj\u00F6rk", L"Art Pop", Script::Latin},
    {L"Fran\u00E7oise Hardy", L"Chanson", Script::Latin},
    {L"M\u00F6tley Cr\u00FCe", L"Hard Rock", Script::Latin},
    {L"Anton\u00EDn Dvo\u0159\u00E1k", L"Classical", Script::Latin},
    {L"Arvo P\u00E4rt", L"Classical", Script::Latin},
    {L"\u00D3lafur Arnalds", L"Neoclassical", Script::Latin},
    {L"S\u00E9bastien Tellier", L"Pop", Script::Latin},
    {L"Rosal\u00EDa", L"Flamenco Pop", Script::Latin},
    {L"Beyonc\u00E9", L"R&B", Script::Latin},
    {L"Zo\u00EB Keating", L"Neoclassical", Script::Latin},
    {L"J\u00F3hann J\u00F3hannsson", L"Soundtrack", Script::Latin},
    {L"\u5B87\u591A\u7530\u30D2\u30AB\u30EB", L"J-Pop", Script::Japanese},  // Utada Hikaru
    {L"\u5742\u672C\u9F8D\u4E00", L"Electronic", Script::Japanese},         // Sakamoto Ryuichi
    {L"\u690E\u540D\u6797\u6A8E", L"J-Rock", Script::Japanese},             // Shiina Ringo
    {L"\u4E45\u77F3\u8B72", L"Soundtrack", Script::Japanese},               // Hisaishi Joe
    {L"\u76F8\u5BFE\u6027\u7406\u8AD6", L"J-Pop", Script::Japanese},        // Soutaiseiriron
    {L"\u6771\u4EAC\u4E8B\u5909", L"J-Rock", Script::Japanese},             // Tokyo Jihen
    {L"\u7D30\u91CE\u6674\u81E3", L"City Pop", Script::Japanese},           // Hosono Haruomi
    {L"\u77E2\u91CE\u9855\u5B50", L"City Pop", Script::Japanese},           // Yano Akiko
    {L"Cornelius", L"Shibuya-kei", Script::English},
};

// Combined with EnglishSecondWords as "first second", giving 18 x 18 titles; this is also the
// fallback pool for Latin and Japanese artists.
const wchar_t* const EnglishFirstWords[] = {L"Morning", L"Glass",   L"Silver",  L"Quiet",  L"Northern", L"Electric",
                                            L"Paper",   L"Golden",  L"Distant", L"Hollow", L"Velvet",   L"Midnight",
                                            L"Broken",  L"Endless", L"Little",  L"Summer", L"Painted",  L"Slow"};
const wchar_t* const EnglishSecondWords[] = {L"River",   L"Lights",  L"Garden", L"Heart",   L"Machine", L"Season",
                                             L"Letters", L"Harbour", L"Signal", L"Streets", L"Window",  L"Ghosts",
                                             L"Dreams",  L"Motion",  L"Fields", L"Skies",   L"Tides",   L"Avenue"};
const wchar_t* const LatinWords[] = {L"\u00C9t\u00E9",         L"Lumi\u00E8re",  L"Se\u00F1al",
                                     L"Canci\u00F3n",          L"D\u00E9cembre", L"\u00DCber den Wolken",
                                     L"\u00CDsland",           L"\u00C7a ira",   L"Ma\u00F1ana",
                                     L"\u00D6resund",          L"F\u00EAte",     L"Cr\u00E8me br\u00FBl\u00E9e",
                                     L"Reykjav\u00EDk",        L"Fantas\u00EDa", L"Nocturne f\u00FCr Klavier",
                                     L"Trois Gymnop\u00E9dies"};
const wchar_t* const JapaneseWords[] = {
    L"\u591C\u660E\u3051",              // dawn
    L"\u82B1\u706B",                    // fireworks
    L"\u6771\u4EAC\u306E\u96E8",        // Tokyo rain
    L"\u3055\u304F\u3089",              // cherry blossom
    L"\u6708\u306E\u5149",              // moonlight
    L"\u5E30\u308A\u9053",              // the way home
    L"\u9752\u3044\u7A7A",              // blue sky
    L"\u9759\u304B\u306A\u591C",        // quiet night
    L"\u6D77\u8FBA\u306E\u753A",        // seaside town
    L"\u98A8\u306E\u6B4C",              // song of the wind
    L"\u767D\u3044\u51AC",              // white winter
    L"\u9060\u3044\u8A18\u61B6",        // distant memory
    L"\u590F\u306E\u7D42\u308F\u308A",  // end of summer
    L"\u65C5\u306E\u8A18\u9332",        // travel diary
    L"\u591C\u60F3\u66F2",              // nocturne
    L"\u5927\u962A\u30CA\u30A4\u30C8",  // Osaka night
};
// The quote makes the writer escape inside a title, as real titles sometimes do.
const wchar_t* const TitleSuffixes[] = {L" (Live)",     L" (Remastered 2011)", L", Pt. 2",       L" - Interlude",
                                        L" (12\" Mix)", L" (Remix / Edit)",    L" [Bonus Track]"};
// Drawn for about 15 percent of catalogue tracks; the others keep an empty comment.
const wchar_t* const Comments[] = {L"Remastered",
                                   L"Live at the Royal Albert Hall",
                                   L"Bonus track",
                                   L"Vinyl rip 24/96",
                                   L"Recorded in Reykjav\u00EDk",
                                   L"\u30E9\u30A4\u30D6\u97F3\u6E90",  // live recording
                                   L"From the 2019 box set; previously unreleased"};
// Cycled by playlist index; MakeLibrary appends a round number so that names stay unique past
// twenty playlists.
const wchar_t* const PlaylistNames[] = {
    L"Morning Coffee",
    L"Late Night Drive",
    L"Running",
    L"Focus",
    L"Sunday Kitchen",
    L"Rainy Day",
    L"Road Trip",
    L"Dinner Party",
    L"Deep Work",
    L"Favourites",
    L"Discoveries",
    L"Winter Evenings",
    L"Chill",
    L"Jazz Nights",
    L"Piano",
    L"Workout",
    L"\u00C9t\u00E9",
    L"Caf\u00E9 du Matin",
    L"\u65E5\u672C\u306E\u590F",  // Japanese summer
    L"\u6771\u4EAC",              // Tokyo
};

// name goes into Track::format; extension ends each generated path.
struct AudioFormat {
    const wchar_t* name;
    const wchar_t* extension;
};

// The order matters: MakeCatalogue treats index 0 as the lossless format for its choice, sample
// rate and bitrate, index 1 as 320 kbps and index 2 as 256 kbps.
const AudioFormat Formats[] = {{L"FLAC", L"flac"}, {L"MP3", L"mp3"}, {L"AAC", L"m4a"}};

// Pads on the left with zeros: PadNumber(7, 2) is "07". A number already as wide or wider, such as
// PadNumber(123, 2), comes back unchanged.
inline std::wstring PadNumber(int value, int width) {
    std::wstring text = std::to_wstring(value);
    if (static_cast<int>(text.size()) < width) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), L'0');
    }
    return text;
}

inline std::wstring MakeTitle(Random& random, Script script) {
    std::wstring title;
    // Chance is drawn only for Japanese or Latin artists, because the && short-circuits, so
    // English artists consume fewer draws per title.
    if (script == Script::Japanese && random.Chance(80)) {
        title = random.Pick(JapaneseWords);
    } else if (script == Script::Latin && random.Chance(50)) {
        title = random.Pick(LatinWords);
    } else {
        title = std::wstring(random.Pick(EnglishFirstWords)) + L' ' + random.Pick(EnglishSecondWords);
    }
    if (random.Chance(12)) {
        title += random.Pick(TitleSuffixes);
    }
    return title;
}

// A title as a tagger names its file: characters Windows forbids in names become '_'.
inline std::wstring MakeFileName(std::wstring title) {
    // Replaces each of the nine characters in the view with '_'. For example, " (12\" Mix)"
    // becomes " (12_ Mix)" and "Remix / Edit" becomes "Remix _ Edit".
    std::replace_if(
        title.begin(), title.end(),
        [](wchar_t unit) { return std::wstring_view(L"\\/:*?\"<>|").find(unit) != std::wstring_view::npos; }, L'_');
    return title;
}

// Gives "YYYY-MM-DD HH:MM" with years 2015 to 2024. The day is capped at 28 so that every month's
// date exists, as in "2019-02-28 07:05".
inline std::wstring MakeDate(Random& random) {
    return std::to_wstring(2015 + random.Below(10)) + L'-' + PadNumber(1 + random.Below(12), 2) + L'-' +
           PadNumber(1 + random.Below(28), 2) + L' ' + PadNumber(random.Below(24), 2) + L':' +
           PadNumber(random.Below(60), 2);
}

// Every track of every album of every artist, tagged as a metadata reading leaves it.
inline std::vector<Track> MakeCatalogue(Random& random) {
    std::vector<Track> catalogue;
    for (const ArtistEntry& artist : Artists) {
        // Each artist gets 6 to 12 albums of 8 to 16 tracks, so the 40 artists give a catalogue of
        // 1,920 to 7,680 tracks.
        const int albumCount = 6 + random.Below(7);
        for (int albumIndex = 0; albumIndex < albumCount; ++albumIndex) {
            const std::wstring album = MakeTitle(random, artist.script);
            // Release years run from 1965 to 2023.
            const int year = 1965 + random.Below(59);
            // Index 0 at 70 percent plus a third of the other 30 gives about 80 percent FLAC, 10
            // percent MP3 and 10 percent AAC.
            const int formatIndex = random.Chance(70) ? 0 : random.Below(3);
            const AudioFormat& format = Formats[formatIndex];
            int sampleRate = 44100;
            // Only FLAC albums get a higher rate: a quarter of them, split evenly between 48000
            // and 96000.
            if (formatIndex == 0 && random.Chance(25)) {
                sampleRate = random.Chance(50) ? 48000 : 96000;
            }
            const bool compilation = random.Chance(8);
            const int discCount = random.Chance(10) ? 2 : 1;
            const int trackCount = 8 + random.Below(9);
            // The folder ends with a backslash, ready for the file name. The album goes through
            // MakeFileName, but the artist name is used as it stands.
            const std::wstring folder =
                (random.Chance(85) ? std::wstring(L"D:\\Music\\Library\\") : L"E:\\Lossless Archive\\") + artist.name +
                L'\\' + std::to_wstring(year) + L" - " + MakeFileName(album) + L'\\';
            // Some rippers put the artist in every file name too.
            const std::wstring namePrefix =
                compilation || random.Chance(40) ? MakeFileName(artist.name) + L" - " : std::wstring();
            // One date per album, shared by all of its tracks.
            const std::wstring date = MakeDate(random);
            for (int number = 1; number <= trackCount; ++number) {
                Track track;
                track.title = MakeTitle(random, artist.script);
                track.artist = artist.name;
                track.album = album;
                if (random.Chance(15)) {
                    track.comment = random.Pick(Comments);
                }
                // Durations run from 90 to 599 seconds.
                track.durationSeconds = 90 + random.Below(510);
                track.duration = FormatDuration(track.durationSeconds);
                // The number is padded so names sort in track order, for example "03 - Glass
                // River.flac" under the album folder.
                track.path = folder + PadNumber(number, 2) + L" - " + namePrefix + MakeFileName(track.title) + L'.' +
                             format.extension;
                // 70 percent get a bare number such as "3"; the rest get number and total, such as
                // "3/12".
                track.trackNumber = random.Chance(70) ? std::to_wstring(number)
                                                      : std::to_wstring(number) + L'/' + std::to_wstring(trackCount);
                track.year = std::to_wstring(year);
                track.genre = artist.genre;
                track.albumArtist = compilation ? L"Various Artists" : artist.name;
                if (discCount > 1) {
                    // Splits a two-disc album in halves. number * 2 / (trackCount + 1) is 0 for
                    // the first half and 1 for the rest, never more, since number is at most
                    // trackCount. With 9 tracks, tracks 1 to 4 get "1/2" and tracks 5 to 9 get
                    // "2/2".
                    track.discNumber = std::to_wstring(1 + number * discCount / (trackCount + 1)) + L"/2";
                } else if (random.Chance(50)) {
                    track.discNumber = L"1";
                }
                track.format = format.name;
                // FLAC gets 600 to 1399 kbps, MP3 320 and AAC 256.
                track.bitrate = formatIndex == 0 ? 600 + random.Below(800) : formatIndex == 1 ? 320 : 256;
                track.sampleRate = sampleRate;
                // kbps times 125 is bytes per second. For example, 320 kbps for 200 s gives
                // 8,000,000 bytes, plus up to 65,535 more so that equal tracks differ in size.
                track.fileSize = static_cast<std::uint64_t>(track.bitrate) * 125u *
                                     static_cast<std::uint64_t>(track.durationSeconds) +
                                 static_cast<std::uint64_t>(random.Below(65536));
                track.hasFileSize = true;
                track.dateModified = date;
                catalogue.push_back(std::move(track));
            }
        }
    }
    return catalogue;
}

// What an import leaves for an entry whose file has not been read: the path and the #EXTINF line.
inline Track MakeUnreadTrack(const Track& tagged) {
    // Every field but these three stays as a default Track has it, so title, artist and the other
    // tags remain empty.
    Track track;
    track.path = tagged.path;
    track.extinfText = tagged.artist + L" - " + tagged.title;
    track.extinfDuration = tagged.durationSeconds;
    return track;
}

inline AppState MakeLibrary(int playlistCount, int tracksPerPlaylist) {
    // One generator serves both the catalogue and the playlists in a fixed sequence. The same
    // arguments therefore give the same library, and a call for more playlists starts with the
    // same ones.
    Random random;
    const std::vector<Track> catalogue = MakeCatalogue(random);
    const int catalogueSize = static_cast<int>(catalogue.size());

    AppState state;
    // Ids 0 to 4, exactly the range Below(5) gives each playlist's groupId below.
    state.playlistGroups = {{0, L"New", true},
                            {1, L"Everyday", true},
                            {2, L"Jazz & Classical", false},
                            {3, L"\u65E5\u672C\u8A9E", true},  // Japanese
                            {4, L"Archive", false}};
    state.sendToApplications = {{L"Audio Editor", L"C:\\Program Files\\Audio Editor\\editor.exe", L"%files%"},
                                {L"Tag Fixer", L"C:\\Tools\\TagFixer\\tagfixer.exe", L"--folder \"%folder%\""}};
    // Selects playlist 17 when there are enough, otherwise the last one; with one playlist it is
    // 0.
    state.selectedPlaylistIndex = std::min(17, playlistCount - 1);
    state.splitterX = 300;
    state.windowX = 120;
    state.windowY = 80;
    // The window position is always written, so a loaded state always has one.
    state.hasWindowPosition = true;
    state.windowWidth = 1400;
    state.windowHeight = 900;
    state.extinfFormatPreset = ExtinfFormatPreset::ArtistTitleAlbum;

    state.playlists.reserve(static_cast<std::size_t>(playlistCount));
    for (int index = 0; index < playlistCount; ++index) {
        Playlist playlist;
        // Index 25 becomes "Rainy Day 2": 25 % 20 picks the sixth name and 25 / 20 + 1 gives the
        // round.
        playlist.name = std::wstring(PlaylistNames[index % std::size(PlaylistNames)]) + L' ' +
                        std::to_wstring(index / static_cast<int>(std::size(PlaylistNames)) + 1);
        if (random.Chance(75)) {
            playlist.filePath = L"C:\\Users\\Mara\\Music\\Playlists\\" + playlist.name + L".m3u8";
        }
        playlist.groupId = random.Below(5);
        playlist.isModified = random.Chance(10);
        playlist.tracks.reserve(static_cast<std::size_t>(tracksPerPlaylist));
        // Fills until the playlist holds exactly tracksPerPlaylist. The inner loop checks the size
        // too, so a long run is cut off at the limit.
        while (static_cast<int>(playlist.tracks.size()) < tracksPerPlaylist) {
            // Whole albums in a row, or single picks from anywhere.
            const int start = random.Below(catalogueSize);
            // 30 percent of picks are runs of 8 to 15 consecutive catalogue tracks, mostly one
            // album in order, since MakeCatalogue lays out each album's tracks together. The rest
            // are single tracks.
            const int runLength = random.Chance(30) ? 8 + random.Below(8) : 1;
            for (int step = 0; step < runLength && static_cast<int>(playlist.tracks.size()) < tracksPerPlaylist;
                 ++step) {
                // The remainder wraps a run that passes the catalogue's end back to its first
                // tracks.
                const Track& tagged = catalogue[static_cast<std::size_t>((start + step) % catalogueSize)];
                // About 5 percent stay unread; continue skips the extinf draw below for them.
                if (random.Chance(5)) {
                    playlist.tracks.push_back(MakeUnreadTrack(tagged));
                    continue;
                }
                // Copied because the catalogue is const and shared, so the same catalogue track
                // can appear in many playlists, or twice in one.
                Track track = tagged;
                // 30 percent of read tracks also carry the #EXTINF text and duration an import
                // would have kept.
                if (random.Chance(30)) {
                    track.extinfText = track.artist + L" - " + track.title;
                    track.extinfDuration = track.durationSeconds;
                }
                playlist.tracks.push_back(std::move(track));
            }
        }
        state.playlists.push_back(std::move(playlist));
    }
    return state;
}

}  // namespace benchmark_library
