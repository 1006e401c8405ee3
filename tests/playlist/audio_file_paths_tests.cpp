/*
 * Tests the listing of audio files under a folder and the comparison of file paths. MakeFiles
 * builds a folder tree in a TemporaryFolder, ListAudioFilesUnderFolder walks it, and RelativeTo
 * cuts the root off the listed paths so that whole lists can be compared. The listing tests cover
 * order, file types, missing folders, cancelling, a folder link back into the tree and paths
 * longer than MAX_PATH. The comparison tests cover natural ordering, keys that treat two spellings
 * of one file as equal, and a quick hash that must either match the key's hash or refuse the path.
 */
#include "playlist/audio_file_paths.h"

#include "support/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each name may hold subfolders, which are made first; every file holds the single byte "x".
void MakeFiles(const TemporaryFolder& root, const std::vector<std::wstring>& names) {
    for (const std::wstring& name : names) {
        const std::filesystem::path path = root.Path() / name;
        std::filesystem::create_directories(path.parent_path());
        WriteFileBytes(path, "x");
    }
}

std::vector<std::wstring> RelativeTo(const TemporaryFolder& root, const std::vector<std::wstring>& paths) {
    std::vector<std::wstring> relative;
    // A listed path counts as inside root only if it starts with the root followed by one
    // backslash, so a doubled separator in the listing would also show as outside.
    const std::wstring prefix = root.Path().wstring() + L"\\";
    for (const std::wstring& path : paths) {
        // A path not under root is kept, marked "outside: ", so that a failed comparison prints it
        // instead of dropping it.
        relative.push_back(path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : L"outside: " + path);
    }
    return relative;
}

TEST(AudioFolderListingTests, ListsAudioFilesFolderByFolderInNaturalOrder) {
    TemporaryFolder root;
    // Only the audio extensions are listed, in any letter case (".MP3"); the .txt and .jpg files,
    // the folder holding only a readme and the empty folder add nothing.
    MakeFiles(root, {L"10 ten.mp3", L"2 two.flac", L"notes.txt", L"cover.jpg", L"Disc 10\\01.mp3", L"Disc 2\\01.MP3",
                     L"Disc 2\\Extra\\b.ogg", L"Disc 2\\02.wav", L"empty\\readme.txt", L"1 one.m4a"});
    std::filesystem::create_directories(root.Path() / L"no files");

    // The root is given with a trailing backslash, yet the expected paths carry only one separator
    // after it.
    const AudioFolderListing listing = ListAudioFilesUnderFolder(root.Path().wstring() + L"\\");

    EXPECT_EQ(listing.outcome, FolderListingOutcome::Listed);
    // Numbers sort by value ("2" before "10", "Disc 2" before "Disc 10"), and a folder's own files
    // come before those of its subfolders: Disc 2's 01 and 02 precede Extra\b.ogg.
    EXPECT_EQ(RelativeTo(root, listing.paths),
              (std::vector<std::wstring>{L"1 one.m4a", L"2 two.flac", L"10 ten.mp3", L"Disc 2\\01.MP3",
                                         L"Disc 2\\02.wav", L"Disc 2\\Extra\\b.ogg", L"Disc 10\\01.mp3"}));
    EXPECT_TRUE(listing.unreadableFolders.empty());
}

TEST(AudioFolderListingTests, AMissingFolderOrAFileIsNotListed) {
    TemporaryFolder root;
    MakeFiles(root, {L"a.mp3"});
    // A missing path, a path naming a file and the empty string all end as FolderNotFound.
    EXPECT_EQ(ListAudioFilesUnderFolder(root.File(L"gone")).outcome, FolderListingOutcome::FolderNotFound);
    EXPECT_EQ(ListAudioFilesUnderFolder(root.File(L"a.mp3")).outcome, FolderListingOutcome::FolderNotFound);
    EXPECT_EQ(ListAudioFilesUnderFolder(L"").outcome, FolderListingOutcome::FolderNotFound);
}

TEST(AudioFolderListingTests, CancelStopsTheListingAndKeepsWhatWasFound) {
    TemporaryFolder root;
    std::vector<std::wstring> names;
    // Four folders of 150 files each give 600 files, more than the 256 at which the callback
    // cancels.
    for (int folder = 0; folder < 4; ++folder) {
        for (int file = 0; file < 150; ++file) {
            names.push_back(L"f" + std::to_wstring(folder) + L"\\" + std::to_wstring(file) + L".mp3");
        }
    }
    MakeFiles(root, names);

    std::atomic<bool> cancel{false};
    std::size_t reports = 0;
    FolderListingControl control;
    control.cancel = &cancel;
    control.reportProgress = [&](std::size_t filesFound, const std::wstring&) {
        ++reports;
        // The callback sets the flag once at least 256 files are reported; the walk stops after
        // that report and keeps what it found, so the count lies between 256 and 600.
        if (filesFound >= 256) {
            cancel = true;
        }
    };
    const AudioFolderListing listing = ListAudioFilesUnderFolder(root.Path().wstring(), control);
    EXPECT_EQ(listing.outcome, FolderListingOutcome::Cancelled);
    EXPECT_GE(listing.paths.size(), 256u);
    EXPECT_LT(listing.paths.size(), names.size());
    EXPECT_GE(reports, 1u);

    // With the flag already set, the listing stops before taking a single file.
    cancel = true;
    const AudioFolderListing cancelledAtOnce = ListAudioFilesUnderFolder(root.Path().wstring(), control);
    EXPECT_EQ(cancelledAtOnce.outcome, FolderListingOutcome::Cancelled);
    EXPECT_TRUE(cancelledAtOnce.paths.empty());
}

TEST(AudioFolderListingTests, ALinkBackToAnAncestorEndsTheWalk) {
    const std::filesystem::path music = ExecutableFolder() / L"fixtures" / L"folder_loop" / L"Music";
    const DWORD loop = GetFileAttributesW((music / L"Sub" / L"loop").c_str());
    // The fixture's link is made by the build; where it is missing or not a folder the test is
    // skipped rather than failed.
    if (loop == INVALID_FILE_ATTRIBUTES || (loop & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        GTEST_SKIP() << "the build could not make the folder link of the fixture here";
    }
    const AudioFolderListing listing = ListAudioFilesUnderFolder(music.wstring());
    EXPECT_EQ(listing.outcome, FolderListingOutcome::Listed);
    // Only a.mp3 and Sub\b.mp3 are listed: nothing is listed through Sub\loop, which is counted
    // once as a skipped repeat.
    EXPECT_EQ(listing.paths, (std::vector<std::wstring>{(music / L"a.mp3").wstring(),
                                                        (music / L"Sub" / L"b.mp3").wstring()}));
    EXPECT_EQ(listing.skippedRepeatCount, 1u);
}

TEST(AudioFolderListingTests, ListsPathsLongerThanMaxPath) {
    TemporaryFolder root;
    // The folders are made through the extended-length form, because six levels of 60 characters
    // plus separators add 366 characters, beyond MAX_PATH.
    std::wstring folder = MakeExtendedLengthPath(root.Path().wstring());
    std::wstring relative;
    for (int level = 0; level < 6; ++level) {
        const std::wstring name(60, static_cast<wchar_t>(L'a' + level));
        folder += L"\\" + name;
        relative += name + L"\\";
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    }
    const std::wstring file = folder + L"\\deep.mp3";
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CloseHandle(handle);

    // The listing is asked for with the plain root, and RelativeTo requires its results to begin
    // with that plain root too.
    const AudioFolderListing listing = ListAudioFilesUnderFolder(root.Path().wstring());
    EXPECT_EQ(listing.outcome, FolderListingOutcome::Listed);
    EXPECT_EQ(RelativeTo(root, listing.paths), (std::vector<std::wstring>{relative + L"deep.mp3"}));
    EXPECT_GT(listing.paths.front().size(), static_cast<std::size_t>(MAX_PATH));
}

TEST(PathComparisonTests, OrdersPathsNaturallyFolderByFolder) {
    struct Case {
        const wchar_t* before;
        const wchar_t* after;
    };
    // The cases are: numbers by value, letters without regard to case, component by component (a
    // folder "a" before the file "b"), a path before what lies inside it, and numbers inside a
    // folder name.
    for (const Case& c : {Case{L"C:\\M\\2.mp3", L"C:\\M\\10.mp3"}, Case{L"C:\\M\\a.mp3", L"C:\\M\\B.mp3"},
                          Case{L"C:\\M\\a\\z.mp3", L"C:\\M\\b.mp3"}, Case{L"C:\\M", L"C:\\M\\a.mp3"},
                          Case{L"C:\\M 2\\x.mp3", L"C:\\M 10\\a.mp3"}}) {
        EXPECT_TRUE(ComesBeforeNaturally(c.before, c.after)) << c.before << " / " << c.after;
        EXPECT_FALSE(ComesBeforeNaturally(c.after, c.before)) << c.after << " / " << c.before;
    }
    // The order is strict: a path never comes before itself.
    EXPECT_FALSE(ComesBeforeNaturally(L"C:\\M\\a.mp3", L"C:\\M\\a.mp3"));
}

TEST(PathComparisonTests, KeysAreEqualExactlyForTheSameFile) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool same;
    };
    for (const Case& c : {
             // Equal keys ignore letter case (accented letters too), slash or backslash and
             // doubled separators, "." and ".." steps, and the extended-length prefixes; drive,
             // server, a space before the extension, full-width letters and web addresses keep
             // keys apart.
             Case{L"C:\\Music\\Song.mp3", L"c:\\music\\SONG.MP3", true},
             Case{L"C:\\Music\\Song.mp3", L"C:/Music//Song.mp3", true},
             Case{L"C:\\Music\\Song.mp3", L"C:\\Music\\.\\Live\\..\\Song.mp3", true},
             Case{L"C:\\Música\\Ärger.mp3", L"C:\\MÚSICA\\ärger.mp3", true},
             Case{L"\\\\nas\\share\\a.mp3", L"\\\\NAS\\Share\\A.mp3", true},
             // The extended-length forms name the same files as the plain ones.
             Case{L"\\\\?\\M:\\Music\\Song.mp3", L"M:\\Music\\Song.mp3", true},
             Case{L"\\\\?\\m:\\music\\song.mp3", L"M:\\Music\\Song.mp3", true},
             Case{L"\\\\?\\UNC\\server\\share\\Song.mp3", L"\\\\server\\share\\Song.mp3", true},
             Case{L"\\\\?\\unc\\SERVER\\share\\song.mp3", L"\\\\server\\share\\Song.mp3", true},
             Case{L"\\\\?\\M:\\Music\\Song.mp3", L"N:\\Music\\Song.mp3", false},
             Case{L"\\\\?\\UNC\\server\\share\\Song.mp3", L"\\\\other\\share\\Song.mp3", false},
             Case{L"\\\\?\\UNC\\server\\share\\Song.mp3", L"M:\\UNC\\server\\share\\Song.mp3", false},
             Case{L"C:\\Music\\Song.mp3", L"D:\\Music\\Song.mp3", false},
             Case{L"C:\\Music\\Song.mp3", L"C:\\Music\\Song .mp3", false},
             Case{L"C:\\Music\\ｓong.mp3", L"C:\\Music\\song.mp3", false},  // full-width letters are other names
             Case{L"http://host/A", L"http://host/a", false},
         }) {
        EXPECT_EQ(MakePathComparisonKey(c.a) == MakePathComparisonKey(c.b), c.same) << c.a << " / " << c.b;
    }
}

// Most paths are hashed as keys without a key made; a path where that would go wrong must be refused,
// wherever in it the trouble stands, and the rest must hash as their keys do.
TEST(PathComparisonTests, AFullPathHashesAsItsKeyAndAnyOtherIsRefused) {
    const std::wstring base = L"C:\\Music Library\\Some Artist\\1999 - Album\\01 - A Title.flac";
    struct Insert {
        const wchar_t* text;
        bool refused;
    };
    const Insert inserts[] = {
        {L"/", true},     {L"~", true},      {L"\\\\", true}, {L".\\", true},    {L" \\", true},
        {L"a", false},    {L"Z", false},     {L"é", false},    {L"ω", false},     {L"音楽", false},
        {L"ａ", false},   {L"\U0001F3B5", false},
    };
    std::vector<std::pair<std::wstring, bool>> paths;
    for (const Insert& insert : inserts) {
        // Each insert goes at every position from just after "C:\" to the very end, so each one
        // tries base.size() - 2 paths.
        for (std::size_t at = 3; at <= base.size(); ++at) {
            paths.emplace_back(base.substr(0, at) + insert.text + base.substr(at), insert.refused);
        }
    }
    // A trailing backslash, dot or space is refused too.
    for (const wchar_t* ending : {L"\\", L".", L" "}) {
        paths.emplace_back(base + ending, true);
    }
    paths.emplace_back(L"C:\\a", false);
    // Relative paths and UNC paths are refused, while the short drive path "C:\a" is accepted.
    paths.emplace_back(L"Music\\a.mp3", true);
    paths.emplace_back(L"\\\\nas\\share\\a.mp3", true);
    for (const auto& [path, refused] : paths) {
        std::uint64_t hash = 0;
        EXPECT_EQ(TryHashPathComparisonKey(path, hash), !refused) << path;
        if (!refused) {
            // An accepted path must hash the same as its upper-cased text and as its full key, so
            // the quick hash never disagrees with the key.
            EXPECT_EQ(hash, HashUpperCase(path)) << path;
            EXPECT_EQ(hash, HashPathComparisonKey(MakePathComparisonKey(path))) << path;
        }
    }
    // Web addresses and nothing are their own keys.
    for (const wchar_t* path : {L"", L"http://host/~user/A.mp3"}) {
        std::uint64_t hash = 0;
        EXPECT_TRUE(TryHashPathComparisonKey(path, hash)) << path;
        EXPECT_EQ(hash, HashPathComparisonKey(path)) << path;
    }
}

}  // namespace
