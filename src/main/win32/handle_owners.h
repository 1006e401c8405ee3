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
        : context_(context), previous_(context != nullptr && object != nullptr ? SelectObject(context, object) : nullptr) {}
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

// A font, pen, brush or bitmap the program created; deleted with DeleteObject. Stock objects
// must not be given to it.
template <typename Handle>
class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(Handle handle) : handle_(handle) {}
    ~GdiObject() { Reset(); }
    GdiObject(GdiObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    GdiObject& operator=(GdiObject&& other) noexcept {
        if (this != &other) {
            Reset(std::exchange(other.handle_, nullptr));
        }
        return *this;
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    Handle Get() const { return handle_; }
    void Reset(Handle handle = nullptr) {
        if (handle_ != nullptr) {
            DeleteObject(handle_);
        }
        handle_ = handle;
    }

private:
    Handle handle_ = nullptr;
};

using FontOwner = GdiObject<HFONT>;

// A menu that belongs to no window; destroyed with its submenus when this goes. Release hands it
// over (to a menu bar, or as a submenu of another menu that is owned).
class MenuOwner {
public:
    MenuOwner() = default;
    explicit MenuOwner(HMENU menu) : menu_(menu) {}
    ~MenuOwner() {
        if (menu_ != nullptr) {
            DestroyMenu(menu_);
        }
    }
    MenuOwner(MenuOwner&& other) noexcept : menu_(std::exchange(other.menu_, nullptr)) {}
    MenuOwner& operator=(MenuOwner&& other) noexcept {
        if (this != &other) {
            if (menu_ != nullptr) {
                DestroyMenu(menu_);
            }
            menu_ = std::exchange(other.menu_, nullptr);
        }
        return *this;
    }
    MenuOwner(const MenuOwner&) = delete;
    MenuOwner& operator=(const MenuOwner&) = delete;

    HMENU Get() const { return menu_; }
    HMENU Release() { return std::exchange(menu_, nullptr); }

private:
    HMENU menu_ = nullptr;
};

// An accelerator table the program created; destroyed with DestroyAcceleratorTable.
class AcceleratorTableOwner {
public:
    AcceleratorTableOwner() = default;
    explicit AcceleratorTableOwner(HACCEL table) : table_(table) {}
    ~AcceleratorTableOwner() { Reset(); }
    AcceleratorTableOwner(AcceleratorTableOwner&& other) noexcept : table_(std::exchange(other.table_, nullptr)) {}
    AcceleratorTableOwner& operator=(AcceleratorTableOwner&& other) noexcept {
        if (this != &other) {
            Reset(std::exchange(other.table_, nullptr));
        }
        return *this;
    }
    AcceleratorTableOwner(const AcceleratorTableOwner&) = delete;
    AcceleratorTableOwner& operator=(const AcceleratorTableOwner&) = delete;

    HACCEL Get() const { return table_; }
    void Reset(HACCEL table = nullptr) {
        if (table_ != nullptr) {
            DestroyAcceleratorTable(table_);
        }
        table_ = table;
    }

private:
    HACCEL table_ = nullptr;
};

// A shell item list (PIDL) the shell allocated for the caller; freed with CoTaskMemFree.
class ItemListOwner {
public:
    ItemListOwner() = default;
    explicit ItemListOwner(PIDLIST_ABSOLUTE list) : list_(list) {}
    ~ItemListOwner() { CoTaskMemFree(list_); }
    ItemListOwner(ItemListOwner&& other) noexcept : list_(std::exchange(other.list_, nullptr)) {}
    ItemListOwner& operator=(ItemListOwner&& other) noexcept {
        if (this != &other) {
            CoTaskMemFree(std::exchange(list_, std::exchange(other.list_, nullptr)));
        }
        return *this;
    }
    ItemListOwner(const ItemListOwner&) = delete;
    ItemListOwner& operator=(const ItemListOwner&) = delete;

    PIDLIST_ABSOLUTE Get() const { return list_; }
    // For functions that return a new list through a pointer: frees the one held first.
    PIDLIST_ABSOLUTE* Receive() {
        CoTaskMemFree(std::exchange(list_, nullptr));
        return &list_;
    }

private:
    PIDLIST_ABSOLUTE list_ = nullptr;
};
