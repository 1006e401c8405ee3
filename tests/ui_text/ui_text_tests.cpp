/*
 * Checks the table of interface texts in both languages through GetUiText, GetUiCountText,
 * SelectCountForm, FillCountPlaceholder, RemoveAccessKey and the language-code functions. Local
 * helpers read a text the way the dialogs read it. Filter lists are split at their embedded NULs
 * by FilterPieces and WholeText, translations are compared by their sorted tokens and their line
 * breaks, and access keys are read from the "&" marks. The arrays at the top declare which ids are
 * special. A new text that is a filter, an empty Japanese piece, a key name or a menu item must be
 * listed there too, or the table-wide tests fail.
 */
#include "ui_text/ui_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Readable failure output for languages.
void PrintTo(AppLanguage language, std::ostream* os) {
    *os << "AppLanguage(" << static_cast<int>(language) << ")";
}

namespace {

using namespace std::string_view_literals;

// The table-wide tests loop over these two languages. Other AppLanguage values appear only in the
// fallback tests near the end.
constexpr AppLanguage Languages[] = {AppLanguage::English, AppLanguage::Japanese};

// These texts hold several NUL-separated pieces. Each helper below that reads a whole text
// consults this list, so a filter left out of it would be read only up to its first NUL.
constexpr UiText Filters[] = {
    UiText::AudioFilesFilter,
    UiText::M3U8FilesFilter,
    UiText::PlaylistFilesFilter,
    UiText::ApplicationsFilter,
};

// Pieces joined with a value in Japanese word order leave nothing before the value.
struct EmptyText {
    UiText id;
    AppLanguage language;
};
// Only Japanese entries are listed. Any other empty text fails EveryTextIsPresentInBothLanguages,
// and so does a listed id that gains text.
constexpr EmptyText EmptyTexts[] = {
    {UiText::DeletePlaylistsQuestionPrefix, AppLanguage::Japanese},
    {UiText::StepDeletePlaylistsPrefix, AppLanguage::Japanese},
    {UiText::StepAddTracksPrefix, AppLanguage::Japanese},
    {UiText::StepImportTracksPrefix, AppLanguage::Japanese},
    {UiText::StepDeleteTracksPrefix, AppLanguage::Japanese},
    {UiText::StepExportPlaylistsPrefix, AppLanguage::Japanese},
    {UiText::ExportAllDonePrefix, AppLanguage::Japanese},
    {UiText::StepPasteTracksPrefix, AppLanguage::Japanese},
    {UiText::StepCutTracksPrefix, AppLanguage::Japanese},
    {UiText::StepCopyToPlaylistPrefix, AppLanguage::Japanese},
    {UiText::StepMoveToPlaylistPrefix, AppLanguage::Japanese},
    {UiText::RemoveDuplicatesPromptPrefix, AppLanguage::Japanese},
    {UiText::StepRelinkTracksPrefix, AppLanguage::Japanese},
    {UiText::StepRemoveMissingTracksPrefix, AppLanguage::Japanese},
};

// Relies on UiText values running from 0 to Count − 1 without gaps; Count itself is not an id.
std::vector<UiText> AllIds() {
    std::vector<UiText> ids;
    for (std::int32_t value = 0; value < static_cast<std::int32_t>(UiText::Count); ++value) {
        ids.push_back(static_cast<UiText>(value));
    }
    return ids;
}

bool IsFilter(UiText id) {
    return std::find(std::begin(Filters), std::end(Filters), id) != std::end(Filters);
}

bool IsExpectedEmpty(UiText id, AppLanguage language) {
    return std::any_of(std::begin(EmptyTexts), std::end(EmptyTexts),
                       [&](const EmptyText& empty) { return empty.id == id && empty.language == language; });
}

// The NUL-terminated pieces of a filter list, up to the empty piece that ends it. Bounded, so a list that
// lost its final NUL shows up as too many pieces rather than as a read of whatever follows.
std::vector<std::wstring> FilterPieces(const wchar_t* text) {
    std::vector<std::wstring> pieces;
    // Each piece is read as a C string from the current position. The loop stops at an empty
    // piece, where two NULs are in a row, or after 8 pieces.
    while (*text != L'\0' && pieces.size() < 8) {
        pieces.emplace_back(text);
        // Steps past the piece and its NUL. Example: for "A\0B\0\0" it reads "A", then "B", and
        // then text points at the final NUL, which ends the loop.
        text += pieces.back().size() + 1;
    }
    return pieces;
}

// A filter list counts up to and including its two final NULs.
std::size_t FilterLength(const wchar_t* text) {
    std::size_t length = 0;
    for (const std::wstring& piece : FilterPieces(text)) {
        length += piece.size() + 1;
    }
    // Example: "A\0B\0\0" gives (1 + 1) + (1 + 1) + 1 = 5, the whole list including its ending
    // NUL.
    return length + 1;
}

std::wstring_view WholeText(UiText id, const wchar_t* text) {
    // For a filter the view covers every piece and both final NULs, so comparisons see all of it.
    // Any other text stops at its first NUL.
    return IsFilter(id) ? std::wstring_view(text, FilterLength(text)) : std::wstring_view(text);
}

std::vector<std::wstring> Pieces(UiText id, const wchar_t* text) {
    // A text that is not a filter is treated as a single piece.
    return IsFilter(id) ? FilterPieces(text) : std::vector<std::wstring>{text};
}

// What a translation must carry over unchanged: %placeholders%, {field} names and (file patterns), sorted
// so that a translation may reorder them.
std::vector<std::wstring> Tokens(UiText id, const wchar_t* text) {
    std::vector<std::wstring> tokens;
    for (const std::wstring& piece : Pieces(id, text)) {
        // Scans each piece for an opening mark and takes everything up to the next matching
        // closing mark as a candidate token.
        for (std::size_t start = 0; start < piece.size(); ++start) {
            wchar_t close = 0;
            switch (piece[start]) {
            case L'%': close = L'%'; break;
            case L'{': close = L'}'; break;
            case L'(': close = L')'; break;
            default: continue;
            }
            const std::size_t end = piece.find(close, start + 1);
            // An opening mark with no closing mark is plain text, and the scan goes on from the
            // next character.
            if (end == std::wstring::npos) {
                continue;
            }
            const std::wstring token = piece.substr(start, end - start + 1);
            // "(&F)" is a Japanese access key, which English writes as "&F".
            if (token.size() == 4 && token[1] == L'&') {
                // The scan jumps to the ")", so the marked letter is not read again as the start
                // of another token.
                start = end;
                continue;
            }
            // "%" is also plain punctuation; only %lowercase% is a placeholder.
            if (close == L'%' &&
                (token.size() < 3 || !std::all_of(token.begin() + 1, token.end() - 1, [](wchar_t c) {
                     return c >= L'a' && c <= L'z';
                 }))) {
                // A rejected pair does not move start, so its closing "%" may open the next token.
                // Example: in "100% of %files%", the candidate "% of %" is rejected, and "%files%"
                // is then found from the second "%".
                continue;
            }
            tokens.push_back(token);
            // After a token the scan resumes past its closing mark, so any marks inside the token
            // are not read a second time.
            start = end;
        }
    }
    // Sorting lets a translation reorder its tokens. Duplicates are kept, so each token must
    // appear as many times in both columns.
    std::sort(tokens.begin(), tokens.end());
    return tokens;
}

std::size_t CountLineBreaks(UiText id, const wchar_t* text) {
    std::size_t count = 0;
    for (const std::wstring& piece : Pieces(id, text)) {
        // Counted over every piece, so a line break in a later filter piece counts too.
        count += static_cast<std::size_t>(std::count(piece.begin(), piece.end(), L'\n'));
    }
    return count;
}

TEST(UiTextTableTest, EveryTextIsPresentInBothLanguages) {
    for (UiText id : AllIds()) {
        for (AppLanguage language : Languages) {
            // Every id must give a non-null text in every language; this is asserted before the
            // text is dereferenced.
            const wchar_t* text = GetUiText(id, language);
            ASSERT_NE(text, nullptr) << "id " << static_cast<int>(id) << " language " << static_cast<int>(language);
            // Compares whether the text is empty with whether it is listed as empty, so both a
            // missing text and an unexpected empty one fail.
            EXPECT_EQ(*text == L'\0', IsExpectedEmpty(id, language))
                << "id " << static_cast<int>(id) << " language " << static_cast<int>(language);
        }
    }
}

TEST(UiTextTableTest, TranslationsKeepPlaceholdersPatternsAndLineBreaks) {
    for (UiText id : AllIds()) {
        const wchar_t* english = GetUiText(id, AppLanguage::English);
        const wchar_t* japanese = GetUiText(id, AppLanguage::Japanese);
        // For a filter, every piece contributes tokens, so a label or a pattern that changes in
        // translation shows here.
        EXPECT_EQ(Tokens(id, japanese), Tokens(id, english)) << "id " << static_cast<int>(id);
        EXPECT_EQ(CountLineBreaks(id, japanese), CountLineBreaks(id, english)) << "id " << static_cast<int>(id);
    }
}

TEST(UiTextTableTest, TokensFindPlaceholdersFieldsAndPatterns) {
    // The English text contains "%folder%" and "%files%"; sorting puts "%files%" first.
    EXPECT_EQ(Tokens(UiText::ArgumentsPlaceholderRequired, GetUiText(UiText::ArgumentsPlaceholderRequired,
                                                                      AppLanguage::English)),
              (std::vector<std::wstring>{L"%files%", L"%folder%"}));
    // Seven is a count taken from the English text, so adding or removing a field name there means
    // changing this number.
    EXPECT_EQ(Tokens(UiText::FieldsHelpOne, GetUiText(UiText::FieldsHelpOne, AppLanguage::English)).size(), 7u);
    // "(*.*)" sorts before "(*.exe)" because "*" comes before "e", and the patterns of the second
    // piece are not counted because they have no parentheses.
    EXPECT_EQ(Tokens(UiText::ApplicationsFilter, GetUiText(UiText::ApplicationsFilter, AppLanguage::English)),
              (std::vector<std::wstring>{L"(*.*)", L"(*.exe)"}));
}

// Key names of the menus' shortcuts read as Windows writes them, in every language.
constexpr UiText KeyNames[] = {
    UiText::ControlKey,
    UiText::AltKey,
    UiText::EnterKey,
    UiText::DeleteKey,
    UiText::ShiftKey,
};

// Only a few names, the language names, the key names and the field list read the same in both columns.
TEST(UiTextTableTest, JapaneseColumnIsTranslated) {
    // These ids must read the same in both columns. Every other id, including any new one, must
    // differ.
    std::vector<UiText> sameInBoth = {
        UiText::EnglishLanguage,
        UiText::JapaneseLanguage,
        UiText::Ok,
        UiText::FieldsHelpTwo,
        UiText::Utf8Encoding,
    };
    sameInBoth.insert(sameInBoth.end(), std::begin(KeyNames), std::end(KeyNames));
    for (UiText id : AllIds()) {
        const bool expectSame = std::find(sameInBoth.begin(), sameInBoth.end(), id) != sameInBoth.end();
        const wchar_t* english = GetUiText(id, AppLanguage::English);
        const wchar_t* japanese = GetUiText(id, AppLanguage::Japanese);
        // For a filter the whole list is compared, so translated labels are enough to make it
        // differ even though the patterns are shared.
        EXPECT_EQ(WholeText(id, japanese) == WholeText(id, english), expectSame) << "id " << static_cast<int>(id);
    }
    // Each language's name is written in its own language in both columns, with its own access
    // key.
    EXPECT_STREQ(GetUiText(UiText::EnglishLanguage, AppLanguage::Japanese), L"&English");
    EXPECT_STREQ(GetUiText(UiText::JapaneseLanguage, AppLanguage::English), L"日本語(&J)");
}

TEST(UiTextTableTest, FiltersArePairsEndingInTwoNuls) {
    for (UiText id : Filters) {
        for (AppLanguage language : Languages) {
            const wchar_t* text = GetUiText(id, language);
            const std::vector<std::wstring> pieces = FilterPieces(text);
            // The ASSERT ends this id before pieces[0] to pieces[3] are indexed. A filter that
            // lost its final NUL reads as more pieces, up to 8.
            ASSERT_EQ(pieces.size(), 4u) << "id " << static_cast<int>(id) << " language " << static_cast<int>(language);
            // The label names its own pattern.
            EXPECT_TRUE(pieces[0].ends_with(L" (" + pieces[1] + L")")) << "id " << static_cast<int>(id);
            EXPECT_TRUE(pieces[2].ends_with(L" (*.*)")) << "id " << static_cast<int>(id);
            EXPECT_EQ(pieces[3], L"*.*") << "id " << static_cast<int>(id);
            const std::wstring_view whole = WholeText(id, text);
            // This holds only when the pieces ended at an empty piece, that is, with two NULs
            // after the last pattern.
            EXPECT_TRUE(whole.ends_with(L"*.*\0\0"sv)) << "id " << static_cast<int>(id);
        }
        // Patterns are never translated, so the first pattern is the same in Japanese and English.
        EXPECT_EQ(FilterPieces(GetUiText(id, AppLanguage::Japanese))[1],
                  FilterPieces(GetUiText(id, AppLanguage::English))[1])
            << "id " << static_cast<int>(id);
    }
}

// The texts that share one menu or one window, where each access key must lead to one item. Menu items
// and buttons (push buttons, check boxes and radio buttons) must have a key; labels may have one, which
// then must not clash. OK and Cancel answer Enter and Esc and take no key, as in every Windows dialog
// box; the arrow buttons and the names the user gave (playlists, groups, applications) have none.
struct AccessKeyGroup {
    // The group's name as it appears in failure messages.
    const char* name;
    // Texts that must each carry exactly one access key.
    std::vector<UiText> items;
    // Texts that may have no key; a key they do have must not clash with the others in the group.
    std::vector<UiText> labels;
};

// Used both by the Track menu and by the track list's menu, where it is joined after cut, copy and
// paste, so those three keys must also differ from the keys of this menu.
const std::vector<UiText> TrackMenu = {UiText::GetMetadata,  UiText::OpenInExplorer, UiText::Properties,
                                       UiText::SendTo,       UiText::AddToPlaylist,  UiText::NewPlaylistFromSelection,
                                       UiText::Delete,       UiText::SortByMenu,     UiText::ReverseOrderCommand,
                                       UiText::ShuffleCommand};

// first is taken by value, extended and returned; second is left unchanged.
std::vector<UiText> Join(std::vector<UiText> first, const std::vector<UiText>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Each group is checked on its own, with a fresh set of keys, so one text may appear in several
// groups; NewPlaylist, for example, is in "Playlist" and in "playlist pane's menu".
const AccessKeyGroup AccessKeyGroups[] = {
    {"menu bar", {UiText::FileMenu, UiText::EditMenu, UiText::PlaylistMenu, UiText::TrackMenu, UiText::SettingsMenu,
                  UiText::HelpMenu}, {}},
    {"File", {UiText::OpenAudioFiles, UiText::AddFolder, UiText::ImportPlaylist, UiText::ExportM3U8,
              UiText::ExportAllPlaylists, UiText::Exit}, {}},
    {"Edit", {UiText::UndoCommand, UiText::RedoCommand, UiText::EditCut, UiText::EditCopy, UiText::EditPaste,
              UiText::FindCommand, UiText::FilterTracksCommand}, {}},
    // Its other items are the user's group names, which have no key.
    {"Add to Playlist", {UiText::NewPlaylistInAddToPlaylist}, {}},
    {"Playlist", {UiText::NewPlaylist, UiText::RenamePlaylist, UiText::DeletePlaylist, UiText::RemoveDuplicates,
                  UiText::CheckMissingFilesCommand, UiText::FindMissingFilesCommand, UiText::OrganizePlaylists}, {}},
    {"Track", TrackMenu, {}},
    {"Settings", {UiText::LanguageMenu, UiText::SendToApplications, UiText::Columns, UiText::ExtinfFormat,
                  UiText::ExportProfilesCommand, UiText::ExpandOnlyOneGroup}, {}},
    {"Language", {UiText::EnglishLanguage, UiText::JapaneseLanguage}, {}},
    {"Help", {UiText::OnlineManual, UiText::AboutVelmora}, {}},
    {"playlist pane's menu", {UiText::NewPlaylist, UiText::RenamePlaylist, UiText::DeletePlaylist, UiText::ExportM3U8},
     {}},
    {"track list's menu", Join({UiText::EditCut, UiText::EditCopy, UiText::EditPaste}, TrackMenu), {}},
    {"organizer's group menu", {UiText::NewGroup, UiText::RenameGroup, UiText::DeleteGroup}, {}},
    {"organizer's playlist menu", {UiText::MoveTo, UiText::DeletePlaylist}, {}},
    {"Playlist Organizer window", {UiText::NewGroup, UiText::Close}, {UiText::GroupsLabel, UiText::PlaylistsLabel}},
    {"Send To Applications window", {UiText::Add, UiText::Edit, UiText::Remove, UiText::Close}, {}},
    {"Send To editor", {UiText::Browse}, {}},
    {"Export Profiles window", {UiText::Add, UiText::Edit, UiText::Remove, UiText::Close}, {}},
    {"export profile editor", {UiText::AbsolutePaths, UiText::RelativePaths, UiText::BackslashSeparator,
                               UiText::SlashSeparator, UiText::CrLfLineEnds, UiText::LfLineEnds,
                               UiText::ExtinfLinesOption}, {}},
    {"export window", {UiText::Browse, UiText::ExportButton}, {}},
    {"EXTINF Format window", {UiText::ArtistTitlePreset, UiText::TitlePreset, UiText::ArtistTitleAlbumPreset,
                              UiText::Custom, UiText::Edit, UiText::Close}, {UiText::Preset, UiText::Preview}},
    {"Track Columns window", {UiText::Close}, {}},
    {"find window", {UiText::ShowInPlaylistButton}, {UiText::FindLabel}},
    {"missing files window", {UiText::MissingScopeSelected, UiText::MissingScopeAll, UiText::ReplaceFolderButton,
                              UiText::SearchFolderButton, UiText::MatchByTagsOption, UiText::ChooseTiedButton,
                              UiText::RemoveFromPlaylistsButton, UiText::Close}, {UiText::MissingFolderLabel}},
    {"import question", {UiText::NewPlaylistButton, UiText::AppendButton, UiText::ReadTagsAfterImportOption}, {}},
    {"duplicate question", {UiText::AddAgainButton, UiText::SkipDuplicatesButton}, {}},
};

// The access keys of a text, upper-cased, as Windows reads them: an "&" marks the next character, and
// "&&" is a plain ampersand.
std::wstring AccessKeysOf(std::wstring_view text) {
    std::wstring keys;
    // The loop stops one character before the end, so a trailing "&" marks nothing, as in "Text&".
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        if (text[at] != L'&') {
            continue;
        }
        // "&&" gives no key, and the skip past the second "&" keeps it from marking the next
        // character. Example: in "&&&Copy", positions 0 and 1 are a plain ampersand and position 2
        // marks C.
        if (text[at + 1] != L'&') {
            // Upper-casing makes "(&f)" and "(&F)" the same key.
            keys += static_cast<wchar_t>(std::towupper(text[at + 1]));
        }
        ++at;
    }
    return keys;
}

TEST(AccessKeysOfTest, ReadsKeysAsWindowsDoes) {
    struct Case {
        const wchar_t* text;
        const wchar_t* keys;
    };
    const Case cases[] = {
        {L"&File", L"F"},       {L"E&xit", L"X"},          {L"ファイル(&f)", L"F"},  {L"Rock && Roll", L""},
        {L"Rock && &Roll", L"R"}, {L"&&&Copy", L"C"},      {L"&&", L""},            {L"Text&", L""},
        {L"&Two &Keys", L"TK"},   {L"Plain", L""},
    };
    for (const Case& c : cases) {
        // The failure message shows the text being read, because PrintToString prints the wide
        // string.
        EXPECT_EQ(AccessKeysOf(c.text), c.keys) << ::testing::PrintToString(std::wstring(c.text));
    }
}

TEST(UiTextTableTest, EveryMenuItemAndButtonHasOneAccessKeyUniqueInItsMenuOrWindow) {
    for (const AccessKeyGroup& group : AccessKeyGroups) {
        for (AppLanguage language : Languages) {
            // The keys taken so far in this group and language; the set starts empty for each
            // language.
            std::wstring used;
            // required is true for items and false for labels.
            const auto check = [&](UiText id, bool required) {
                const std::wstring_view text = GetUiText(id, language);
                const std::wstring keys = AccessKeysOf(text);
                const std::string where = std::string(group.name) + ", id " + std::to_string(static_cast<int>(id)) +
                                          (language == AppLanguage::Japanese ? ", Japanese" : ", English");
                if (keys.empty()) {
                    // A missing key fails only for an item; a label returns here without error.
                    EXPECT_FALSE(required) << where << ": no access key";
                    return;
                }
                // An ASSERT inside the lambda returns only from the lambda, so the group's other
                // ids are still checked.
                ASSERT_EQ(keys.size(), 1u) << where << ": more than one access key";
                const wchar_t key = keys[0];
                // Only A–Z and 0–9 are accepted, so a key placed on kana or on punctuation fails.
                EXPECT_TRUE((key >= L'A' && key <= L'Z') || (key >= L'0' && key <= L'9')) << where;
                EXPECT_EQ(used.find(key), std::wstring::npos) << where << ": key used twice";
                used += key;
                // Japanese words have no Latin letter to mark: the key follows them as "(&X)".
                const std::size_t open = text.find(L"(&");
                if (open != std::wstring_view::npos) {
                    // In the "(&X)" form, position open + 2 holds the key and open + 3 must hold
                    // the closing parenthesis.
                    EXPECT_EQ(text.substr(open + 3, 1), L")") << where;
                    const std::wstring_view after = text.substr(open + 4);
                    // Only "..." or ":" may follow the parentheses. For example "日本語(&J)" passes
                    // with nothing after it.
                    EXPECT_TRUE(after.empty() || after == L"..." || after == L":") << where << ": the key closes the words";
                } else {
                    // A name written in Latin letters in both languages ("English") marks one of them.
                    const bool latin = std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; });
                    EXPECT_TRUE(language != AppLanguage::Japanese || latin) << where << ": not in the form \"(&X)\"";
                }
            };
            for (UiText id : group.items) {
                check(id, true);
            }
            for (UiText id : group.labels) {
                check(id, false);
            }
        }
    }
}

// Each counted text with a form of its own for one thing, and that form in English. Japanese counts
// without plurals, so its text is the same for every count.
TEST(UiCountTextTest, EnglishTakesTheSingularForOneAndJapaneseOneFormForAll) {
    struct Case {
        UiText id;
        const wchar_t* englishOne;
    };
    const Case cases[] = {
        {UiText::TracksStatus, L" track / "},
        {UiText::StepDeleteTracksSuffix, L" Track"},
        {UiText::StepMoveToPlaylistTracksSuffix, L" Track to Playlist"},
        {UiText::StepRemoveMissingTracksSuffix, L" Missing Track"},
        {UiText::FindMatchesSuffix, L" track found"},
        {UiText::ExportAllDoneSuffix, L" playlist to:\n"},
        {UiText::RemoveDuplicatesPromptSuffix, L" duplicate track from this playlist? The first copy stays."},
        {UiText::DuplicatesPromptSuffix, L". Add it again, or skip it?"},
        {UiText::FilesFoundSuffix, L" file found"},
        {UiText::ConfirmExportProblemsSuffix, L". It is listed in the window. Write the files with it?"},
        {UiText::ConfirmReplaceFilesSuffix, L". Replace it?"},
        {UiText::ReplacePreviewQuestion, L"Files found in the new folder: {found} of {total}.\n\nRelink it?"},
        {UiText::RemoveMissingQuestion, L"Remove {count} entry from its playlist? The file itself is not touched."},
        {UiText::TiedCandidatesText, L"{count} file fits"},
    };
    // In English, 0, 2 and 1000 take the plural form and only 1 takes the singular.
    const std::uint64_t counts[] = {0, 1, 2, 1000};
    for (const Case& c : cases) {
        const std::wstring plural = GetUiText(c.id, AppLanguage::English);
        // The table's own text is the plural form. It must differ from the singular, or the check
        // below could not tell which one was returned.
        EXPECT_NE(plural, c.englishOne) << "id " << static_cast<int>(c.id);
        for (std::uint64_t count : counts) {
            // The conditional converts englishOne to std::wstring, so the texts are compared
            // rather than the pointers.
            EXPECT_EQ(GetUiCountText(c.id, count, AppLanguage::English), count == 1 ? c.englishOne : plural)
                << "id " << static_cast<int>(c.id) << " count " << count;
            // In Japanese every count must give the same text as the plain table entry.
            EXPECT_STREQ(GetUiCountText(c.id, count, AppLanguage::Japanese), GetUiText(c.id, AppLanguage::Japanese))
                << "id " << static_cast<int>(c.id) << " count " << count;
        }
    }
    // A text without a singular form is its own form for every count.
    for (std::uint64_t count : counts) {
        // SelectCountForm gives the id whose text should be shown for a count. An id with no
        // singular form maps to itself for every count.
        EXPECT_EQ(SelectCountForm(UiText::MoreExportProblemsSuffix, count), UiText::MoreExportProblemsSuffix);
    }
}

// The sentences as the windows put them together: the count between its pieces, or in its placeholder.
TEST(UiCountTextTest, CountedSentencesReadRightInBothLanguages) {
    struct Case {
        UiText prefix;  // UiText::Count: none; the text holds {count}
        UiText text;
        std::uint64_t count;
        AppLanguage language;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {UiText::RemoveDuplicatesPromptPrefix, UiText::RemoveDuplicatesPromptSuffix, 1, AppLanguage::English,
         L"Remove 1 duplicate track from this playlist? The first copy stays."},
        {UiText::RemoveDuplicatesPromptPrefix, UiText::RemoveDuplicatesPromptSuffix, 2, AppLanguage::English,
         L"Remove 2 duplicate tracks from this playlist? The first of each stays."},
        {UiText::RemoveDuplicatesPromptPrefix, UiText::RemoveDuplicatesPromptSuffix, 1, AppLanguage::Japanese,
         L"1 曲の重複したトラックをこのプレイリストから削除しますか？それぞれ最初の1曲は残ります。"},
        {UiText::Count, UiText::RemoveMissingQuestion, 1, AppLanguage::English,
         L"Remove 1 entry from its playlist? The file itself is not touched."},
        {UiText::Count, UiText::RemoveMissingQuestion, 0, AppLanguage::English,
         L"Remove 0 entries from their playlists? The files themselves are not touched."},
        {UiText::Count, UiText::RemoveMissingQuestion, 1000, AppLanguage::Japanese,
         L"1000 件のエントリをプレイリストから削除しますか? ファイル自体は変更されません。"},
        {UiText::ExportAllDonePrefix, UiText::ExportAllDoneSuffix, 1, AppLanguage::English,
         L"Exported 1 playlist to:\n"},
        {UiText::ExportAllDonePrefix, UiText::ExportAllDoneSuffix, 1000, AppLanguage::English,
         L"Exported 1000 playlists to:\n"},
        {UiText::Count, UiText::SearchProgressText, 1, AppLanguage::English, L"Searching… audio files listed: 1"},
    };
    for (const Case& c : cases) {
        std::wstring text = GetUiCountText(c.text, c.count, c.language);
        // replace throws std::out_of_range when find returns npos, so a text that has lost its
        // {count} fails this case loudly.
        if (c.prefix == UiText::Count) {
            text.replace(text.find(L"{count}"), 7, std::to_wstring(c.count));
        } else {
            // The prefix, then the digits, then the counted suffix. In Japanese several prefixes
            // are empty, so the sentence starts with the number, as in the 1 曲 case.
            text = GetUiText(c.prefix, c.language) + std::to_wstring(c.count) + text;
        }
        EXPECT_EQ(text, c.expected) << "id " << static_cast<int>(c.text) << " count " << c.count;
    }
}

// Every occurrence takes the number, and a number never stands for a placeholder in its turn.
TEST(FillCountPlaceholderTest, ReplacesEveryOccurrenceAndNothingElse) {
    struct Case {
        const wchar_t* text;
        const wchar_t* placeholder;
        std::uint64_t value;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"Shown: {shown} of {total}", L"{shown}", 12, L"Shown: 12 of {total}"},
        {L"{count} and {count}", L"{count}", 1000000, L"1000000 and 1000000"},
        {L"no placeholder", L"{count}", 3, L"no placeholder"},
        {L"{count}{count}", L"{count}", 0, L"00"},
        {L"", L"{count}", 7, L""},
    };
    for (const Case& c : cases) {
        // Each occurrence of the placeholder is replaced, other braces are left alone, and the
        // inserted digits are not scanned again; "{count}{count}" with 0 gives "00".
        EXPECT_EQ(FillCountPlaceholder(c.text, c.placeholder, c.value), c.expected);
    }
}

// Where a menu's text names a window, the title bar shows it without the access key.
TEST(RemoveAccessKeyTest, DropsTheKeyInEitherForm) {
    struct Case {
        const wchar_t* text;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"メタデータを取得(&G)", L"メタデータを取得"},
        {L"プレイリストの整理(&O)...", L"プレイリストの整理..."},
        {L"&Get Metadata", L"Get Metadata"},
        {L"Rock && Roll", L"Rock & Roll"},
        {L"Get Metadata", L"Get Metadata"},
        {L"(x)", L"(x)"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        // Both the "(&X)" form and a leading "&" are removed, "&&" becomes one "&", and text
        // without "&", such as "(x)", is returned unchanged.
        EXPECT_EQ(RemoveAccessKey(c.text), c.expected);
    }
}

// A menu item's text ends at a tab, after which the menu shows its shortcut; a key name is one word that
// the shortcut joins to the next with "+".
TEST(UiTextTableTest, NoTextTakesTheShortcutsColumnAndKeyNamesAreSingleWords) {
    for (UiText id : AllIds()) {
        for (AppLanguage language : Languages) {
            // WholeText is used so that a tab in any piece of a filter is found too.
            EXPECT_EQ(WholeText(id, GetUiText(id, language)).find(L'\t'), std::wstring_view::npos)
                << "id " << static_cast<int>(id) << " language " << static_cast<int>(language);
        }
    }
    for (UiText id : KeyNames) {
        for (AppLanguage language : Languages) {
            const std::wstring_view name = GetUiText(id, language);
            EXPECT_FALSE(name.empty()) << "id " << static_cast<int>(id);
            // iswalnum rejects spaces, "+" and other punctuation, so each key name joins the next
            // part of a shortcut as a single word.
            EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](wchar_t c) { return std::iswalnum(c) != 0; }))
                << "id " << static_cast<int>(id) << " language " << static_cast<int>(language);
        }
    }
}

TEST(UiTextTableTest, MenuBarAccessKeysAreUnique) {
    // Checked in English only; the first "&" of each title must be followed by a letter, and the
    // five letters must all differ.
    const UiText menuBar[] = {
        UiText::FileMenu, UiText::PlaylistMenu, UiText::TrackMenu, UiText::SettingsMenu, UiText::HelpMenu,
    };
    std::wstring keys;
    for (UiText id : menuBar) {
        const std::wstring_view text = GetUiText(id, AppLanguage::English);
        const std::size_t ampersand = text.find(L'&');
        ASSERT_NE(ampersand, std::wstring_view::npos) << "id " << static_cast<int>(id);
        ASSERT_LT(ampersand + 1, text.size()) << "id " << static_cast<int>(id);
        ASSERT_TRUE(std::iswalpha(text[ampersand + 1])) << "id " << static_cast<int>(id);
        // Upper-cased, so "&f" and "&F" count as the same key.
        const wchar_t key = static_cast<wchar_t>(std::towupper(text[ampersand + 1]));
        EXPECT_EQ(keys.find(key), std::wstring::npos) << "id " << static_cast<int>(id);
        keys += key;
    }
}

// A value shown between two pieces is quoted: "…" in English, 「…」 in Japanese.
TEST(UiTextTableTest, QuotedValuePiecesPairUp) {
    struct Pair {
        UiText prefix;
        UiText suffix;
    };
    const Pair pairs[] = {
        {UiText::SendFailedPrefix, UiText::SendFailedSuffix},
        {UiText::DeletePlaylistQuestionPrefix, UiText::DeletePlaylistQuestionSuffix},
        {UiText::DeleteGroupQuestionPrefix, UiText::DeleteGroupQuestionSuffix},
        {UiText::RemoveSendToPrefix, UiText::RemoveSendToSuffix},
        {UiText::RemoveExportProfilePrefix, UiText::RemoveExportProfileSuffix},
    };
    for (const Pair& pair : pairs) {
        // The value goes between the pieces: in English the prefix ends with '"' and the suffix
        // begins with '"', and in Japanese they end and begin with 「 and 」.
        EXPECT_TRUE(std::wstring_view(GetUiText(pair.prefix, AppLanguage::English)).ends_with(L'"'))
            << "id " << static_cast<int>(pair.prefix);
        EXPECT_TRUE(std::wstring_view(GetUiText(pair.suffix, AppLanguage::English)).starts_with(L'"'))
            << "id " << static_cast<int>(pair.suffix);
        EXPECT_TRUE(std::wstring_view(GetUiText(pair.prefix, AppLanguage::Japanese)).ends_with(L'「'))
            << "id " << static_cast<int>(pair.prefix);
        EXPECT_TRUE(std::wstring_view(GetUiText(pair.suffix, AppLanguage::Japanese)).starts_with(L'」'))
            << "id " << static_cast<int>(pair.suffix);
    }
}

// Texts whose exact form other code or the user relies on: menu titles, filters read through their NULs,
// quotation marks, pieces with blanks at their ends, and the ends of the table.
TEST(UiTextTableTest, SpotChecks) {
    struct Case {
        UiText id;
        AppLanguage language;
        std::wstring_view expected;
    };
    // The sv literals keep their embedded NULs, so the filter cases compare the whole list,
    // including both final NULs.
    const Case cases[] = {
        {UiText::FileMenu, AppLanguage::English, L"&File"sv},
        {UiText::FileMenu, AppLanguage::Japanese, L"ファイル(&F)"sv},
        {UiText::AudioFilesFilter, AppLanguage::English,
         L"Audio Files (*.mp3;*.flac;*.wav;*.m4a;*.ogg)\0*.mp3;*.flac;*.wav;*.m4a;*.ogg\0All Files (*.*)\0*.*\0\0"sv},
        {UiText::ApplicationsFilter, AppLanguage::English, L"Applications (*.exe)\0*.exe\0All Files (*.*)\0*.*\0\0"sv},
        {UiText::M3U8FilesFilter, AppLanguage::Japanese,
         L"M3U8プレイリスト (*.m3u8)\0*.m3u8\0すべてのファイル (*.*)\0*.*\0\0"sv},
        {UiText::SendFailedPrefix, AppLanguage::English, L"Failed to send tracks to \""sv},
        {UiText::SendFailedSuffix, AppLanguage::English, L"\"."sv},
        {UiText::RemoveSendToSuffix, AppLanguage::English, L"\" from Send To applications?"sv},
        {UiText::TracksStatus, AppLanguage::English, L" tracks / "sv},
        {UiText::TracksStatus, AppLanguage::Japanese, L"曲 / "sv},
        {UiText::DeletePlaylistsQuestionPrefix, AppLanguage::English, L"Delete "sv},
        {UiText::DeletePlaylistsQuestionPrefix, AppLanguage::Japanese, L""sv},
        {UiText::DeletePlaylistsQuestionSuffix, AppLanguage::Japanese, L"個のプレイリストを削除しますか？"sv},
        {UiText::ArgumentsPlaceholderRequired, AppLanguage::English,
         L"Arguments must contain exactly one of:\n%files%\n%folder%"sv},
        {UiText::LoadPlaylistOptions, AppLanguage::English,
         L"\n\nYes: Add as a new playlist\nNo: Append to the current playlist\nCancel: Do nothing"sv},
        {UiText::AboutBodyPrefix, AppLanguage::English, L"Velmora\n\nVersion "sv},
        {UiText::Ok, AppLanguage::Japanese, L"OK"sv},
        {UiText::WindowsErrorPrefix, AppLanguage::Japanese, L"Windowsエラー "sv},
        {UiText::OnlineManualOpenFailed, AppLanguage::English, L"Unable to open the online manual."sv},
    };
    for (const Case& c : cases) {
        // Texts that are not filters are compared only up to their first NUL, because WholeText
        // stops there for them.
        EXPECT_EQ(WholeText(c.id, GetUiText(c.id, c.language)), c.expected)
            << "id " << static_cast<int>(c.id) << " language " << static_cast<int>(c.language);
    }
}

TEST(GetUiTextTest, IdsOutsideTheTableGiveEmptyText) {
    // Count is the first value past the table; the minimum, -1 and the maximum also check negative
    // values and the ends of the int32 range.
    const std::int32_t values[] = {
        std::numeric_limits<std::int32_t>::min(),
        -1,
        static_cast<std::int32_t>(UiText::Count),
        // Far beyond the table, whatever texts are added.
        100000,
        std::numeric_limits<std::int32_t>::max(),
    };
    for (std::int32_t value : values) {
        for (AppLanguage language : Languages) {
            const wchar_t* text = GetUiText(static_cast<UiText>(value), language);
            ASSERT_NE(text, nullptr) << "id " << value;
            // Ids outside the table give a non-null empty text, never nullptr.
            EXPECT_STREQ(text, L"") << "id " << value;
        }
    }
}

TEST(GetUiTextTest, LanguagesOtherThanJapaneseGiveEnglish) {
    const std::int32_t values[] = {2, -1, std::numeric_limits<std::int32_t>::max()};
    for (std::int32_t value : values) {
        for (UiText id : AllIds()) {
            // EXPECT_EQ on two const wchar_t* compares the pointers, so the fallback must return
            // the very same English entry, not just equal text.
            EXPECT_EQ(GetUiText(id, static_cast<AppLanguage>(value)), GetUiText(id, AppLanguage::English))
                << "id " << static_cast<int>(id) << " language " << value;
        }
    }
}

TEST(AppLanguageCodeTest, JapaneseIsJaAndEverythingElseEn) {
    struct Case {
        std::int32_t language;
        const wchar_t* expected;
    };
    // 0 must give "en" and 1 "ja", while 2 and -1 fall back to "en".
    const Case cases[] = {
        {0, L"en"},
        {1, L"ja"},
        {2, L"en"},
        {-1, L"en"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(GetAppLanguageCode(static_cast<AppLanguage>(c.language)), c.expected) << "language " << c.language;
    }
}

TEST(AppLanguageCodeTest, CodesParseBackToTheirLanguage) {
    for (AppLanguage language : Languages) {
        // parsed starts as the other language, so the check can only pass if the parse wrote to
        // it.
        AppLanguage parsed = language == AppLanguage::English ? AppLanguage::Japanese : AppLanguage::English;
        EXPECT_TRUE(TryParseAppLanguage(GetAppLanguageCode(language), parsed));
        EXPECT_EQ(parsed, language);
    }
}

TEST(TryParseAppLanguageTest, AcceptsExactlyEnAndJa) {
    struct Case {
        std::wstring code;
        bool accepted;
        AppLanguage expected;
    };
    // Only the exact lowercase "en" and "ja" are accepted. Other cases, padding, longer or shorter
    // codes, digits, full-width letters and an embedded NUL are all rejected.
    const Case cases[] = {
        {L"en", true, AppLanguage::English},
        {L"ja", true, AppLanguage::Japanese},
        {L"", false, AppLanguage::English},
        {L"EN", false, AppLanguage::English},
        {L"JA", false, AppLanguage::English},
        {L"Ja", false, AppLanguage::English},
        {L"jp", false, AppLanguage::English},
        {L"e", false, AppLanguage::English},
        {L"eng", false, AppLanguage::English},
        {L"japanese", false, AppLanguage::English},
        {L" ja", false, AppLanguage::English},
        {L"ja ", false, AppLanguage::English},
        {std::wstring(L"ja\0"sv), false, AppLanguage::English},
        {L"ｊａ", false, AppLanguage::English},
        {L"0", false, AppLanguage::English},
        {L"1", false, AppLanguage::English},
    };
    for (const Case& c : cases) {
        // The output is written whatever it held before.
        for (AppLanguage before : Languages) {
            AppLanguage language = before;
            // A rejected code still leaves English in the output, whichever language it held
            // before, as the expected column shows.
            EXPECT_EQ(TryParseAppLanguage(c.code, language), c.accepted)
                << ::testing::PrintToString(c.code) << " from " << static_cast<int>(before);
            EXPECT_EQ(language, c.expected) << ::testing::PrintToString(c.code) << " from " << static_cast<int>(before);
        }
    }
}

}  // namespace
