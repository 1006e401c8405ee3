#pragma once

// Owners of the handles Windows lends out: each gives its handle back when it goes out of scope,
// so every early return releases what was acquired. None can be copied; each can be moved.

#include <windows.h>
#include <shlobj.h>

#include <utility>

// A window's device context from GetDC, released with ReleaseDC.
class WindowDeviceContext {
public:
    explicit WindowDeviceContext(HWND window) : window_(window), context_(GetDC(window)) {}
    ~WindowDeviceContext() {
        if (context_ != nullptr) {
            ReleaseDC(window_, context_);
        }
    }
    WindowDeviceContext(const WindowDeviceContext&) = delete;
    WindowDeviceContext& operator=(const WindowDeviceContext&) = delete;

    HDC Get() const { return context_; }

private:
    HWND window_;
    HDC context_;
};

// The painting context of WM_PAINT: BeginPaint here, EndPaint when it goes.
class PaintDeviceContext {
public:
    explicit PaintDeviceContext(HWND window) : window_(window) { context_ = BeginPaint(window, &paint_); }
    ~PaintDeviceContext() { EndPaint(window_, &paint_); }
    PaintDeviceContext(const PaintDeviceContext&) = delete;
    PaintDeviceContext& operator=(const PaintDeviceContext&) = delete;

    HDC Get() const { return context_; }
    const PAINTSTRUCT& Paint() const { return paint_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC context_ = nullptr;
};

// An object selected into a device context; the one it replaced is selected again when this goes,
// so the context never ends up holding an object that is about to be deleted.
class SelectedGdiObject {
public:
    SelectedGdiObject(HDC context, HGDIOBJ object)
        : context_(context),
          previous_(context != nullptr && object != nullptr ? SelectObject(context, object) : nullptr) {}
    ~SelectedGdiObject() {
        if (previous_ != nullptr && previous_ != HGDI_ERROR) {
            SelectObject(context_, previous_);
        }
    }
    SelectedGdiObject(const SelectedGdiObject&) = delete;
    SelectedGdiObject& operator=(const SelectedGdiObject&) = delete;

    bool IsSelected() const { return previous_ != nullptr && previous_ != HGDI_ERROR; }

private:
    HDC context_;
    HGDIOBJ previous_;
};

// A global memory block (a clipboard's or a drop's) locked for reading with its size as the system
// gives it, unlocked when this goes. Data is null when the block is null, empty or cannot be locked.
class LockedGlobalBlock {
public:
    explicit LockedGlobalBlock(HGLOBAL block)
        : block_(block),
          size_(block != nullptr ? GlobalSize(block) : 0),
          data_(size_ != 0 ? GlobalLock(block) : nullptr) {}
    ~LockedGlobalBlock() {
        if (data_ != nullptr) {
            GlobalUnlock(block_);
        }
    }
    LockedGlobalBlock(const LockedGlobalBlock&) = delete;
    LockedGlobalBlock& operator=(const LockedGlobalBlock&) = delete;

    const void* Data() const { return data_; }
    SIZE_T Size() const { return data_ != nullptr ? size_ : 0; }

private:
    HGLOBAL block_;
    SIZE_T size_;
    void* data_;
};

// One handle the program owns, freed with Free when the owner goes or takes another. Release hands
// the handle over to whatever owns it next (a menu bar takes its pop-ups).
template <typename Handle, typename Free>
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(Handle handle) : handle_(handle) {}
    ~OwnedHandle() { Reset(); }
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.Release()) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    Handle Get() const { return handle_; }
    Handle Release() { return std::exchange(handle_, nullptr); }
    void Reset(Handle handle = nullptr) {
        if (handle_ != nullptr) {
            Free{}(handle_);
        }
        handle_ = handle;
    }
    // For functions that return a new handle through a pointer: frees the one held first.
    Handle* Receive() {
        Reset();
        return &handle_;
    }

private:
    Handle handle_ = nullptr;
};

struct DeleteGdiObject {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct DestroyMenuHandle {
    void operator()(HMENU menu) const { DestroyMenu(menu); }
};
struct DestroyAcceleratorTableHandle {
    void operator()(HACCEL table) const { DestroyAcceleratorTable(table); }
};
struct FreeItemList {
    void operator()(PIDLIST_ABSOLUTE list) const { CoTaskMemFree(list); }
};
struct CloseKernelHandle {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};

// A font, pen, brush or bitmap the program created. Stock objects must not be given to it.
template <typename Handle>
using GdiObject = OwnedHandle<Handle, DeleteGdiObject>;
using FontOwner = GdiObject<HFONT>;

// A menu that belongs to no window; destroyed with its submenus.
using MenuOwner = OwnedHandle<HMENU, DestroyMenuHandle>;

using AcceleratorTableOwner = OwnedHandle<HACCEL, DestroyAcceleratorTableHandle>;

// A shell item list (PIDL) the shell allocated for the caller.
using ItemListOwner = OwnedHandle<PIDLIST_ABSOLUTE, FreeItemList>;

// A file, process or thread handle. INVALID_HANDLE_VALUE is no handle: give null instead.
using KernelHandle = OwnedHandle<HANDLE, CloseKernelHandle>;
