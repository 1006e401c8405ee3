/*
 * Builds the two-disc album fixture on disk. WriteTwoDiscAlbum copies the single tagged fixture
 * that sits beside the executable once for each TwoDiscAlbum entry. It then rewrites only the
 * track and disc numbers through TagLib's property map, so the album, year, genre and album artist
 * of the fixture stay as they were. TwoDiscAlbumInAlbumOrder builds no files; it lists the same
 * names already sorted by disc and then by track.
 */
#include "support/test_audio.h"

#include "support/test_files.h"

#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>
#include <taglib/tstring.h>

#include <system_error>

std::vector<std::wstring> WriteTwoDiscAlbum(const std::filesystem::path& folder) {
    std::error_code error;
    // The error is not checked here: copy_file resets it on each call and fails in turn when the
    // folder is missing.
    std::filesystem::create_directories(folder, error);
    std::vector<std::wstring> paths;
    for (const AlbumFile& file : TwoDiscAlbum) {
        const std::filesystem::path copy = folder / file.name;
        std::filesystem::copy_file(ExecutableFolder() / L"fixtures" / L"audio" / L"tagged.mp3", copy,
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error) {
            // Any failure gives an empty list rather than the files written so far, so a caller
            // only needs to test for emptiness.
            return {};
        }
        TagLib::FileRef tagged(copy.c_str());
        if (tagged.isNull()) {
            return {};
        }
        TagLib::PropertyMap properties = tagged.properties();
        // replace swaps the whole value list for the key and leaves every other property of the
        // copy untouched.
        properties.replace("TRACKNUMBER", TagLib::StringList(TagLib::String(file.trackNumber)));
        properties.replace("DISCNUMBER", TagLib::StringList(TagLib::String(file.discNumber)));
        tagged.setProperties(properties);
        if (!tagged.save()) {
            return {};
        }
        paths.push_back(copy.wstring());
    }
    return paths;
}

std::vector<std::wstring> TwoDiscAlbumInAlbumOrder(const std::filesystem::path& folder) {
    std::vector<std::wstring> paths;
    // Sorted by hand from TwoDiscAlbum: d (1/2, 1), b (1/2, 2), c (2/2, 1), e (2/2, 2), a (2/2,
    // 10).
    for (const wchar_t* name : {L"d.mp3", L"b.mp3", L"c.mp3", L"e.mp3", L"a.mp3"}) {
        paths.push_back((folder / name).wstring());
    }
    return paths;
}
