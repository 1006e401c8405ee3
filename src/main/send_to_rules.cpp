/*
 * Decides from a Send To application's argument template whether it passes the selected tracks or
 * one track's folder, and whether the current selection suits it. GetSendToArgumentMode counts
 * each placeholder, and the validity and usability checks both build on that mode.
 */
#include "main/send_to_rules.h"

#include <algorithm>
#include <cwctype>

bool HasNonWhitespaceText(const std::wstring& text) {
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return !std::iswspace(c); });
}

std::size_t CountSendToPlaceholder(const std::wstring& arguments, const std::wstring& placeholder) {
    // An empty placeholder is found at every position and the search would never move past it, so
    // it counts as none.
    if (placeholder.empty()) {
        return 0;
    }
    std::size_t count = 0;
    // The search resumes past the whole match, so occurrences never overlap: "%files%%files%"
    // counts 2.
    for (std::size_t position = arguments.find(placeholder); position != std::wstring::npos;
         position = arguments.find(placeholder, position + placeholder.size())) {
        ++count;
    }
    return count;
}

SendToArgumentMode GetSendToArgumentMode(const std::wstring& arguments) {
    if (!HasNonWhitespaceText(arguments)) {
        return SendToArgumentMode::Invalid;
    }
    const std::size_t files = CountSendToPlaceholder(arguments, SendToFilesPlaceholder);
    const std::size_t folders = CountSendToPlaceholder(arguments, SendToFolderPlaceholder);
    // Exactly one placeholder of exactly one kind: "%files% %folder%" and "%files% %files%" are
    // both Invalid.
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
    switch (GetSendToArgumentMode(application.arguments)) {
    case SendToArgumentMode::Files:
        return selectedTrackCount > 0;
    case SendToArgumentMode::Folder:
        // Zero or two selected tracks make a folder template unusable.
        return selectedTrackCount == 1;
    case SendToArgumentMode::Invalid:
        break;
    }
    return false;
}
