/*
 * Converts lists of file paths to and from the CF_HDROP form the shell uses, and starts a drag of
 * files out of the program. CreateHDropData builds the DROPFILES block that both
 * CreateFileDropBlock and the data object's GetData hand out, and ReadFileDropBlock parses such a
 * block back into paths, accepting wide or ANSI names. StartExternalFileDrag pairs a
 * FileDataObject with a FileDropSource, runs DoDragDrop, and reports success only for a completed
 * copy. Both COM classes start with one reference held by their creator and delete themselves when
 * Release brings the count to zero.
 */
#include "drag_drop/drag_drop.h"

#include <shlobj.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// The one format offered: the same file list Explorer puts on a drag.
constexpr FORMATETC HDropFormat = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};

// A DROPFILES block for the paths, in the layout Explorer writes: the header, every path with its
// NUL, and one more NUL ending the list. Unlocked, so the receiver can lock it itself; null when the
// size does not fit or memory ran out.
HGLOBAL CreateHDropData(const std::vector<std::wstring>& filePaths) {
    constexpr std::size_t maxSize = std::numeric_limits<std::size_t>::max();
    // The count starts at 1 for the NUL ending the list, and each path adds its length plus its
    // own NUL; paths of 5 and 3 characters give 1 + 6 + 4 = 11.
    std::size_t charCount = 1;
    for (const std::wstring& path : filePaths) {
        // The check runs before the addition, so a sum that would overflow size_t returns null
        // instead of wrapping.
        if (path.size() > maxSize - charCount - 1) {
            return nullptr;
        }
        charCount += path.size() + 1;
    }
    static_assert(sizeof(DROPFILES) == 20, "DROPFILES is a 20-byte header");
    static_assert(sizeof(wchar_t) == 2, "paths are UTF-16");
    // The byte total must fit as well: 11 characters give 20 + 22 = 42 bytes.
    if (charCount > (maxSize - sizeof(DROPFILES)) / sizeof(wchar_t)) {
        return nullptr;
    }
    const std::size_t byteCount = sizeof(DROPFILES) + charCount * sizeof(wchar_t);

    // Zero-filled, so the NULs after each path and at the end need no writes of their own.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, byteCount);
    if (block == nullptr) {
        return nullptr;
    }
    // Locking a moveable block gives its address; if the lock fails, the block is freed here
    // because nothing else holds it.
    auto* bytes = static_cast<std::byte*>(GlobalLock(block));
    if (bytes == nullptr) {
        GlobalFree(block);
        return nullptr;
    }

    DROPFILES header = {};
    // pFiles is the byte offset of the first path, right after the header, and fWide marks the
    // paths as UTF-16; the other header fields stay zero.
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    std::memcpy(bytes, &header, sizeof(header));
    std::size_t offset = sizeof(DROPFILES);
    for (const std::wstring& path : filePaths) {
        // Only the characters are copied; the offset steps past one more unit, which leaves the
        // zero-filled NUL in place, and the last zero unit of the block ends the list.
        std::memcpy(bytes + offset, path.data(), path.size() * sizeof(wchar_t));
        offset += (path.size() + 1) * sizeof(wchar_t);
    }

    GlobalUnlock(block);
    return block;
}

// The IUnknown answer of an object that offers one interface besides IUnknown.
template <typename Interface>
HRESULT QueryOwnInterface(Interface* object, REFIID ownInterface, REFIID iid, void** out) {
    // out is nulled before any refusal, so a caller never sees a stale pointer with E_NOINTERFACE.
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, ownInterface)) {
        return E_NOINTERFACE;
    }
    *out = object;
    object->AddRef();
    return S_OK;
}

// Drops one reference; the last one deletes the object.
template <typename Object>
ULONG ReleaseReference(Object* object, std::atomic<std::uint32_t>& referenceCount) {
    // The count comes from the atomic decrement itself, so only the call that reaches zero deletes
    // the object, and the member is never read after the delete.
    const std::uint32_t count = --referenceCount;
    if (count == 0) {
        delete object;
    }
    return count;
}

class FileDataObject final : public IDataObject {
public:
    // The paths are taken by value and kept for the object's lifetime, and every GetData builds
    // its block from them.
    explicit FileDataObject(std::vector<std::wstring> filePaths) : filePaths_(std::move(filePaths)) {}

    FileDataObject(const FileDataObject&) = delete;
    FileDataObject& operator=(const FileDataObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        return QueryOwnInterface(this, IID_IDataObject, iid, out);
    }

    ULONG STDMETHODCALLTYPE AddRef() override {
        // Returns the incremented count; the count starts at 1, for the creator's reference.
        return ++referenceCount_;
    }

    ULONG STDMETHODCALLTYPE Release() override {
        return ReleaseReference(this, referenceCount_);
    }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (format == nullptr || medium == nullptr) {
            return E_POINTER;
        }
        // Only requests that QueryGetData accepts are served; any other request gets
        // QueryGetData's error code unchanged.
        const HRESULT supported = QueryGetData(format);
        if (FAILED(supported)) {
            return supported;
        }
        // A fresh block every time: the receiver owns what it gets and frees it.
        HGLOBAL block = CreateHDropData(filePaths_);
        if (block == nullptr) {
            // A null block, from size overflow or an allocation failure, is reported as
            // STG_E_MEDIUMFULL.
            return STG_E_MEDIUMFULL;
        }
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        // With no release object, releasing the medium frees the HGLOBAL itself.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override {
        // Writing into a caller's medium is not offered, so every such request is refused as an
        // unsupported format.
        return DV_E_FORMATETC;
    }

    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        if (format == nullptr) {
            return E_POINTER;
        }
        // tymed is a bit mask, so a request that allows HGLOBAL among other media still matches.
        const bool supported = format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) != 0 &&
                               format->dwAspect == DVASPECT_CONTENT && format->lindex == -1;
        return supported ? S_OK : DV_E_FORMATETC;
    }

    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        // The answer is that the canonical form equals the given one, with ptd cleared in the
        // output.
        out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }

    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        // Only the get direction has formats, and the enumerator lists just HDropFormat.
        if (direction != DATADIR_GET) {
            return E_NOTIMPL;
        }
        return SHCreateStdEnumFmtEtc(1, &HDropFormat, out);
    }

    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        // No change notifications are offered, since the paths are fixed at construction.
        return OLE_E_ADVISENOTSUPPORTED;
    }

    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }

    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }

private:
    // Private, so only Release ends the object.
    ~FileDataObject() = default;
    // ReleaseReference is a friend so that it can run the private destructor.
    template <typename Object>
    friend ULONG ReleaseReference(Object* object, std::atomic<std::uint32_t>& referenceCount);

    // Starts at 1 for the reference the creator receives.
    std::atomic<std::uint32_t> referenceCount_{1};
    std::vector<std::wstring> filePaths_;
};

class FileDropSource final : public IDropSource {
public:
    FileDropSource() = default;

    FileDropSource(const FileDropSource&) = delete;
    FileDropSource& operator=(const FileDropSource&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        return QueryOwnInterface(this, IID_IDropSource, iid, out);
    }

    ULONG STDMETHODCALLTYPE AddRef() override {
        return ++referenceCount_;
    }

    ULONG STDMETHODCALLTYPE Release() override {
        return ReleaseReference(this, referenceCount_);
    }

    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override {
        // Escape cancels the drag and releasing the left button drops; while the button stays
        // down, the drag continues.
        if (escapePressed) {
            return DRAGDROP_S_CANCEL;
        }
        return (keyState & MK_LBUTTON) != 0 ? S_OK : DRAGDROP_S_DROP;
    }

    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override {
        // The system's default cursors are shown for every effect.
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }

private:
    ~FileDropSource() = default;
    template <typename Object>
    friend ULONG ReleaseReference(Object* object, std::atomic<std::uint32_t>& referenceCount);

    std::atomic<std::uint32_t> referenceCount_{1};
};

// Where the NUL ending the name at start lies, reading units of unitSize bytes up to end; end
// when there is none.
std::size_t FindNameEnd(const std::byte* bytes, std::size_t start, std::size_t end, std::size_t unitSize) {
    // The condition stops before a partial unit, so reads never pass end; a trailing odd byte in
    // wide mode is ignored and end is returned.
    for (std::size_t position = start; end - position >= unitSize; position += unitSize) {
        bool zero = true;
        for (std::size_t index = 0; index < unitSize; ++index) {
            // A unit counts as the terminator only when all its bytes are zero, so a wide
            // character with one zero byte, such as L'A', is not taken for a NUL.
            zero = zero && bytes[position + index] == std::byte{0};
        }
        if (zero) {
            return position;
        }
    }
    return end;
}

std::optional<std::wstring> ConvertAnsiName(const std::byte* name, std::size_t length) {
    // MultiByteToWideChar takes an int length, so longer names are refused.
    if (length > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    const auto* text = reinterpret_cast<const char*>(name);
    const int size = static_cast<int>(length);
    // Converts in the system ANSI code page with no flags, measuring first and then filling a
    // string of exactly that size; a failed measure, or a fill of any other length, gives nullopt.
    const int needed = MultiByteToWideChar(CP_ACP, 0, text, size, nullptr, 0);
    if (needed <= 0) {
        return std::nullopt;
    }
    std::wstring converted(static_cast<std::size_t>(needed), L'\0');
    if (MultiByteToWideChar(CP_ACP, 0, text, size, converted.data(), needed) != needed) {
        return std::nullopt;
    }
    return converted;
}

}  // namespace

HGLOBAL CreateFileDropBlock(const std::vector<std::wstring>& filePaths) {
    // Returns the same kind of unlocked block that GetData hands out, and the caller owns it.
    return CreateHDropData(filePaths);
}

std::optional<std::vector<std::wstring>> ReadFileDropBlock(const void* block, std::size_t size) {
    // The header is copied out with memcpy rather than read in place, so the block need not be
    // aligned.
    if (block == nullptr || size < sizeof(DROPFILES)) {
        return std::nullopt;
    }
    DROPFILES header{};
    std::memcpy(&header, block, sizeof(header));
    // pFiles must lie between the header's end and the block's end; an offset equal to size then
    // fails below, because no NUL can be found.
    if (header.pFiles < sizeof(DROPFILES) || header.pFiles > size) {
        return std::nullopt;
    }
    const auto* bytes = static_cast<const std::byte*>(block);
    // A nonzero fWide means two-byte units; otherwise the names are read as one-byte ANSI units.
    const std::size_t unitSize = header.fWide != FALSE ? sizeof(wchar_t) : 1;
    std::vector<std::wstring> paths;
    std::size_t position = header.pFiles;
    for (;;) {
        const std::size_t nameEnd = FindNameEnd(bytes, position, size, unitSize);
        // Reaching size means no terminating unit was found before the end of the block.
        if (nameEnd == size) {
            return std::nullopt;  // a name, or the list, without its NUL
        }
        // An empty name is the extra NUL that ends the list, so the paths read so far are
        // returned; a block holding only that NUL gives an empty vector.
        if (nameEnd == position) {
            return paths;
        }
        // The byte span is divided into units, so a wide name of 10 bytes gives 5 characters.
        const std::size_t length = (nameEnd - position) / unitSize;
        if (unitSize == 1) {
            std::optional<std::wstring> name = ConvertAnsiName(bytes + position, length);
            if (!name) {
                return std::nullopt;
            }
            paths.push_back(std::move(*name));
        } else {
            // The offset may be odd: the units are copied, never read in place.
            std::wstring name(length, L'\0');
            std::memcpy(name.data(), bytes + position, length * sizeof(wchar_t));
            paths.push_back(std::move(name));
        }
        // Skips past the name and its NUL to the start of the next name.
        position = nameEnd + unitSize;
    }
}

IDataObject* CreateFileDataObject(std::vector<std::wstring> filePaths) {
    // With nothrow new, an allocation failure returns null instead of throwing; the pointer
    // returned carries the one initial reference.
    return new (std::nothrow) FileDataObject(std::move(filePaths));
}

IDropSource* CreateFileDropSource() {
    return new (std::nothrow) FileDropSource();
}

bool StartExternalFileDrag(const std::vector<std::wstring>& filePaths) {
    // An empty list starts no drag.
    if (filePaths.empty()) {
        return false;
    }
    IDataObject* dataObject = CreateFileDataObject(filePaths);
    IDropSource* dropSource = CreateFileDropSource();
    // If either allocation failed, the object that was created is released, which deletes it.
    if (dataObject == nullptr || dropSource == nullptr) {
        if (dataObject != nullptr) {
            dataObject->Release();
        }
        if (dropSource != nullptr) {
            dropSource->Release();
        }
        return false;
    }

    DWORD effect = DROPEFFECT_NONE;
    // Only copy is offered; DoDragDrop returns when the drag ends, and the creator's references
    // are released after it.
    const HRESULT result = DoDragDrop(dataObject, dropSource, DROPEFFECT_COPY, &effect);
    dataObject->Release();
    dropSource->Release();
    // True only when the drop completed and the target took a copy; a cancel, or a drop without
    // the copy effect, gives false.
    return result == DRAGDROP_S_DROP && (effect & DROPEFFECT_COPY) != 0;
}
