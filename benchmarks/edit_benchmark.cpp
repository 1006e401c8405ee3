// Sorting and finding at the size of a large library: 100,000 tracks in 200 playlists.
//
// Sorting one playlist of all 100,000 tracks by a column is timed whole (the keys made, the stable
// sort, the order handed back) beside std::stable_sort over the same keys made beforehand, and beside
// std::stable_sort comparing the texts with CompareStringEx at each step, the way without keys.
// A find keystroke over the whole library is timed beside a bare case-insensitive scan of the same
// texts, which folds nothing but case and compares character by character.

#include "benchmark_library.h"
#include "benchmark_timing.h"
#include "library/library.h"
#include "library/track_find.h"
#include "library/track_sort.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr int PlaylistCount = 200;
constexpr int TracksPerPlaylist = 500;
volatile std::size_t bareMatches = 0;
constexpr DWORD SortTextFlags = LINGUISTIC_IGNORECASE | SORT_DIGITSASNUMBERS;

void Print(const char* name, double value, const char* unit) {
    std::printf("bench %s %.2f %s\n", name, value, unit);
    std::fflush(stdout);
}

std::string MakeSortKey(const std::wstring& text) {
    const int size = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY | SortTextFlags, text.c_str(),
                                   static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr, 0);
    std::string key(static_cast<std::size_t>(std::max(size, 0)), '\0');
    LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY | SortTextFlags, text.c_str(), static_cast<int>(text.size()),
                  reinterpret_cast<LPWSTR>(key.data()), size, nullptr, nullptr, 0);
    return key;
}

void BenchSort(const char* name, const TrackList& tracks, TrackColumnId column,
               const std::wstring& (*text)(const Track& track)) {
    const double ours = BestSeconds([&] { return SortTrackOrder(tracks, column, TrackSortDirection::Ascending); });
    std::vector<std::string> keys;
    keys.reserve(tracks.size());
    for (const Track& track : tracks) {
        keys.push_back(MakeSortKey(text(track)));
    }
    const double withKeys = BestSeconds([&] {
        std::vector<std::size_t> order(tracks.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
        return order;
    });
    const double compared = BestSeconds([&] {
        std::vector<std::size_t> order(tracks.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const std::wstring& x = text(tracks[a]);
            const std::wstring& y = text(tracks[b]);
            return CompareStringEx(LOCALE_NAME_USER_DEFAULT, SortTextFlags, x.c_str(), static_cast<int>(x.size()),
                                   y.c_str(), static_cast<int>(y.size()), nullptr, nullptr, 0) == CSTR_LESS_THAN;
        });
        return order;
    });
    const std::string prefix = std::string("sort_100k_") + name;
    Print(prefix.c_str(), ours * 1000.0, "ms");
    Print((prefix + "_std_stable_sort_prebuilt_keys").c_str(), withKeys * 1000.0, "ms");
    Print((prefix + "_std_stable_sort_comparestringex").c_str(), compared * 1000.0, "ms");
    Print((prefix + "_ratio_to_prebuilt_keys").c_str(), ours / withKeys, "x");
}

// The baseline of a find: each track's four texts searched as they are, case folded per character.
bool ContainsIgnoringCase(const std::wstring& text, const std::wstring& lowerQuery) {
    return std::search(text.begin(), text.end(), lowerQuery.begin(), lowerQuery.end(), [](wchar_t a, wchar_t b) {
               return std::towlower(a) == b;
           }) != text.end();
}

}  // namespace

int main() {
    const AppState state = benchmark_library::MakeLibrary(PlaylistCount, TracksPerPlaylist);
    Library library;
    static_cast<AppState&>(library) = state;

    std::vector<Track> all;
    for (const Playlist& playlist : library.playlists) {
        all.insert(all.end(), playlist.tracks.begin(), playlist.tracks.end());
    }
    const TrackList tracks(std::move(all));
    BenchSort("artist", tracks, TrackColumnId::Artist, [](const Track& track) -> const std::wstring& { return track.artist; });
    BenchSort("path", tracks, TrackColumnId::Path, [](const Track& track) -> const std::wstring& { return track.path; });

    const double indexSeconds = BestSeconds([&] { return BuildTrackSearchIndex(library); });
    Print("find_index_build_100k", indexSeconds * 1000.0, "ms");
    const TrackSearchIndex index = BuildTrackSearchIndex(library);
    const wchar_t* const queries[] = {L"a", L"mo", L"nils", L"live", L"\u30D2\u30AB\u30EB", L"zzzz"};
    double worst = 0;
    double worstBare = 0;
    for (const wchar_t* query : queries) {
        const double keystroke = BestSeconds([&] { return FindTracks(index, query); });
        std::wstring lower = query;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
        const double bare = BestSeconds([&] {
            std::size_t found = 0;
            for (const Playlist& playlist : library.playlists) {
                for (const Track& track : playlist.tracks) {
                    const std::wstring& title = track.title.empty() ? track.extinfText : track.title;
                    found += ContainsIgnoringCase(title, lower) || ContainsIgnoringCase(track.artist, lower) ||
                             ContainsIgnoringCase(track.album, lower) || ContainsIgnoringCase(track.path, lower);
                }
            }
            // Kept, or the compiler, which knows towlower has no effects, drops the whole scan.
            bareMatches = found;
            return found;
        });
        if (bareMatches != FindTracks(index, query).size()) {
            std::printf("bare scan and find disagree on %ls: %zu, %zu\n", query, static_cast<std::size_t>(bareMatches),
                        FindTracks(index, query).size());
        }
        worst = std::max(worst, keystroke);
        worstBare = std::max(worstBare, bare);
    }
    Print("find_keystroke_100k_worst", worst * 1000.0, "ms");
    Print("find_keystroke_100k_bare_case_insensitive_scan_worst", worstBare * 1000.0, "ms");
    Print("find_keystroke_100k_ratio_to_bare_scan", worst / worstBare, "x");
    return 0;
}
