#pragma once

// A two-disc album made of copies of a committed audio fixture with their track and disc numbers
// rewritten, for the tests of what adding files reads and of album order.

#include <filesystem>
#include <string>
#include <vector>

struct AlbumFile {
    const wchar_t* name;
    const wchar_t* discNumber;   // as the tag holds it
    const wchar_t* trackNumber;
};

// In the order of the names, which is not the album's: disc 2's track 10 comes first, and a text
// sort would put "10" before "2".
inline const AlbumFile TwoDiscAlbum[] = {
    {L"a.mp3", L"2/2", L"10"}, {L"b.mp3", L"1/2", L"2"}, {L"c.mp3", L"2/2", L"1"},
    {L"d.mp3", L"1/2", L"1"},  {L"e.mp3", L"2/2", L"2"},
};

// The album's files in folder (made if needed): copies of tagged.mp3 (album "Sunrise 🌅 Sessions",
// year 2019, genre Ambient, album artist "Ōkami Ensemble") with TwoDiscAlbum's numbers written by
// TagLib. Their paths in the order of TwoDiscAlbum; empty when a copy or a save failed.
std::vector<std::wstring> WriteTwoDiscAlbum(const std::filesystem::path& folder);

// The same paths in album order: disc 1 tracks 1 and 2, then disc 2 tracks 1, 2 and 10.
std::vector<std::wstring> TwoDiscAlbumInAlbumOrder(const std::filesystem::path& folder);
