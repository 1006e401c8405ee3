#pragma once

// Dragging files out of the program into any window that takes files from Explorer. The drag
// carries the paths as CF_HDROP and offers only a copy, so a drop never moves the user's files.

#include <windows.h>
#include <ole2.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The paths as Explorer puts them on a drag or the clipboard (CF_HDROP): an unlocked movable block
// the receiver owns, or null when memory ran out.
HGLOBAL CreateFileDropBlock(const std::vector<std::wstring>& filePaths);

// The paths of a CF_HDROP block of size bytes, as any program may have made it. Every read stays
// inside the block: null when the header does not fit, the list does not start after the header, or
// a name or the empty name ending the list does not end inside the block. ANSI names are converted
// from the system's code page. Linear in the size of the block.
std::optional<std::vector<std::wstring>> ReadFileDropBlock(const void* block, std::size_t size);

// The data object of a drag, holding its own copy of the paths. It starts with one reference,
// which the caller releases; null when memory ran out.
IDataObject* CreateFileDataObject(std::vector<std::wstring> filePaths);

// The drop source of a drag: Escape cancels, releasing the left button drops. One reference, as above.
IDropSource* CreateFileDropSource();

// Runs the platform's modal drag loop on the calling thread, which must have initialized OLE.
// True when the drag ended in a drop that the target accepted as a copy.
bool StartExternalFileDrag(const std::vector<std::wstring>& filePaths);
