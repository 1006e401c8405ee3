/*
 * Holds the string and file rules behind Send To, used by both validation and launch. A template's
 * mode comes from counting its two placeholders. Validity, whether a selection fits and expansion
 * all go through that one count, so they cannot disagree. Command-line parts are built with the
 * quoting that CommandLineToArgvW undoes. A folder argument is cut from a track's path by string
 * operations alone, keeping the trailing separator only for roots. The name check reads the
 * current library's application list.
 */
#include "main/panes/send_to_rules.h"

#include "main/session/session.h"
#include "playlist/playlist.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cwctype>
#include <filesystem>
#include <system_error>

namespace {

// Both separators are accepted, as Windows paths allow either.
bool IsPathSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// \\server\share: the root of a network share, which keeps its separator like a drive's.
bool IsShareRoot(const std::wstring& path) {
    // Two leading separators, plus room for a one-letter server, a separator and a one-letter
    // share: "\\a\b" is five characters.
    if (path.size() < 5 || !IsPathSeparator(path[0]) || !IsPathSeparator(path[1])) {
        return false;
    }
    // The separator after the server must not sit at index 2 (an empty server), must have a share
    // name after it, and no separator may follow; "\\srv\music" is a root, "\\srv\music\" and
    // "\\srv\music\rock" are not.
    const std::size_t shareSeparator = path.find_first_of(L"\\/", 2);
    return shareSeparator != std::wstring::npos && shareSeparator > 2 && shareSeparator + 1 < path.size() &&
           path.find_first_of(L"\\/", shareSeparator + 1) == std::wstring::npos;
}

}  // namespace

bool HasNonWhitespaceText(const std::wstring& text) {
    // iswspace follows the C locale; an empty string has no such character and gives false.
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return !std::iswspace(c); });
}

std::size_t CountSendToPlaceholder(const std::wstring& arguments, const std::wstring& placeholder) {
    // An empty placeholder would match at every position without advancing, so it counts as
    // absent.
    if (placeholder.empty()) {
        return 0;
    }
    std::size_t count = 0;
    // The search resumes after the end of each match, so "%files%%files%" counts two and matches
    // never overlap.
    for (std::size_t position = arguments.find(placeholder); position != std::wstring::npos;
         position = arguments.find(placeholder, position + placeholder.size())) {
        ++count;
    }
    return count;
}

SendToArgumentMode GetSendToArgumentMode(const std::wstring& arguments) {
    // A blank template is invalid before any counting.
    if (!HasNonWhitespaceText(arguments)) {
        return SendToArgumentMode::Invalid;
    }
    const std::size_t files = CountSendToPlaceholder(arguments, SendToFilesPlaceholder);
    const std::size_t folders = CountSendToPlaceholder(arguments, SendToFolderPlaceholder);
    // Exactly one placeholder of one kind: "-a %files%" is Files, while "%folder% %files%" and
    // "%files% x %files%" are Invalid.
    if (files == 1 && folders == 0) {
        return SendToArgumentMode::Files;
    }
    if (files == 0 && folders == 1) {
        return SendToArgumentMode::Folder;
    }
    return SendToArgumentMode::Invalid;
}

bool IsValidSendToArguments(const std::wstring& arguments) {
    return GetSendToArgumentMode(arguments) != SendToArgumentMode::Invalid;
}

bool CanUseSendToApplication(const SendToApplication& application, int selectedTrackCount) {
    // An Invalid template takes no selection, and a count of zero or less fails both modes.
    switch (GetSendToArgumentMode(application.arguments)) {
    case SendToArgumentMode::Files:
        return selectedTrackCount > 0;
    case SendToArgumentMode::Folder:
        return selectedTrackCount == 1;
    case SendToArgumentMode::Invalid:
        break;
    }
    return false;
}

bool IsSendToNameAvailable(const std::wstring& name, int ignoreIndex) {
    // A blank name is never available, so this check holds even for callers that skip the
    // blank-name test.
    if (!HasNonWhitespaceText(name)) {
        return false;
    }
    // An ignoreIndex of -1 matches no position, so a new record is compared with every stored
    // name.
    for (std::size_t index = 0; index < currentLibrary.sendToApplications.size(); ++index) {
        if (static_cast<int>(index) == ignoreIndex) {
            continue;
        }
        const std::wstring& other = currentLibrary.sendToApplications[index].name;
        // The comparison is ordinal with case ignored and no language rules, so "Editor" and
        // "EDITOR" collide.
        if (CompareStringOrdinal(name.c_str(), static_cast<int>(name.size()), other.c_str(),
                                 static_cast<int>(other.size()), TRUE) == CSTR_EQUAL) {
            return false;
        }
    }
    return true;
}

bool IsUsableTrackFile(const std::wstring& path) {
    // Web addresses are refused before any file-system query.
    if (path.empty() || IsWebAddress(path)) {
        return false;
    }
    std::error_code error;
    // The error_code overload does not throw; a path that cannot be queried counts as unusable.
    const bool regular = std::filesystem::is_regular_file(std::filesystem::path(path), error);
    return regular && !error;
}

std::wstring QuoteWindowsCommandLineArgument(const std::wstring& value) {
    std::wstring quoted = L"\"";
    std::size_t pendingBackslashes = 0;
    for (wchar_t c : value) {
        // Backslashes are held back until the next character shows how many to write: a\"b becomes
        // "a\\\"b", because the one pending backslash before the quote gives 2×1+1 = 3.
        if (c == L'\\') {
            ++pendingBackslashes;
            continue;
        }
        // Backslashes count only before a quote: there each must be doubled and the quote escaped.
        quoted.append(c == L'"' ? 2 * pendingBackslashes + 1 : pendingBackslashes, L'\\');
        quoted += c;
        pendingBackslashes = 0;
    }
    // The closing quote follows, so trailing backslashes are doubled too.
    quoted.append(2 * pendingBackslashes, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring BuildSendToFilesArgument(const std::vector<std::wstring>& paths) {
    // An empty list gives an empty string; each path is quoted on its own, so a blank inside a
    // path never splits it.
    std::wstring argument;
    for (const std::wstring& path : paths) {
        if (!argument.empty()) {
            argument += L' ';
        }
        argument += QuoteWindowsCommandLineArgument(path);
    }
    return argument;
}

std::wstring GetSendToFolderText(const std::wstring& path) {
    // Examples: C:\Music\a.mp3 gives C:\Music, C:\a.mp3 gives C:\, \a.mp3 gives \,
    // \\srv\share\a.mp3 gives \\srv\share\, and a.mp3 gives an empty string.
    const std::size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        // "D:name" lies in drive D's current folder; a bare name has no folder.
        return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : std::wstring{};
    }
    std::wstring parent = path.substr(0, separator);
    // An empty parent means that the only separator is the first character, so the result is that
    // separator alone.
    if (parent.empty() || (parent.size() == 2 && parent[1] == L':') || IsShareRoot(parent)) {
        return path.substr(0, separator + 1);
    }
    return parent;
}

bool ExpandSendToArguments(const std::wstring& argumentsTemplate, const std::vector<std::wstring>& paths,
                           std::wstring& expandedArguments) {
    std::wstring placeholder;
    std::wstring replacement;
    switch (GetSendToArgumentMode(argumentsTemplate)) {
    case SendToArgumentMode::Files:
        // Files mode needs at least one path; Folder mode needs exactly one.
        if (paths.empty()) {
            return false;
        }
        placeholder = SendToFilesPlaceholder;
        replacement = BuildSendToFilesArgument(paths);
        break;
    case SendToArgumentMode::Folder:
        if (paths.size() != 1) {
            return false;
        }
        placeholder = SendToFolderPlaceholder;
        replacement = GetSendToFolderText(paths.front());
        // An empty folder would put nothing in the placeholder's place, so it fails instead.
        if (replacement.empty()) {
            return false;
        }
        break;
    case SendToArgumentMode::Invalid:
        return false;
    }
    // The mode check guarantees exactly one occurrence, so find cannot return npos; only that
    // occurrence is replaced, and the inserted text is not scanned again.
    expandedArguments = argumentsTemplate;
    expandedArguments.replace(expandedArguments.find(placeholder), placeholder.size(), replacement);
    return true;
}
