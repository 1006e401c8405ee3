/*
 * Loads the built program beside the tests as a resource-only module and checks what its resources
 * hold: the icon, the version block and two manifests. The fixture opens the module in SetUp and
 * frees it in TearDown, and ResourceBytes copies a resource's raw bytes into a string. The icon
 * test loads the icon at two sizes, and the version test reads the fixed and string version
 * values. The manifest tests search the raw manifest text for required and forbidden strings. The
 * last test activates manifest 2 as an activation context and checks that comctl32 loaded under it
 * exports the task dialog.
 */
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

// What velmora.exe carries for Windows: the icon every window shows, the version Explorer shows,
// and the manifest that decides elevation and which controls the program gets.

namespace {

class ProgramResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring program = (ExecutableFolder() / L"velmora.exe").wstring();
        // Loaded as a data file and image resource, the module's code is never run; only its
        // resources are read.
        module_ = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr) << "velmora.exe beside the tests";
    }
    void TearDown() override {
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }

    // Returns an empty string when the resource is missing or cannot be locked, so callers test
    // for empty rather than for null. The std::string constructor copies the bytes.
    std::string ResourceBytes(const wchar_t* type, const wchar_t* name) const {
        HRSRC resource = FindResourceW(module_, name, type);
        if (resource == nullptr) {
            return {};
        }
        HGLOBAL loaded = LoadResource(module_, resource);
        const auto* bytes = static_cast<const char*>(LockResource(loaded));
        return bytes != nullptr ? std::string(bytes, SizeofResource(module_, resource)) : std::string();
    }

    HMODULE module_ = nullptr;
};

TEST_F(ProgramResourcesTest, TheIconIsResource101InTheSizesWindowsAsksFor) {
    const std::string group = ResourceBytes(RT_GROUP_ICON, MAKEINTRESOURCEW(101));
    // A group icon resource starts with a six-byte header, so anything shorter cannot hold an
    // icon.
    ASSERT_GE(group.size(), 6u);
    for (int size : {16, 32}) {
        auto icon = static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(101), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap{};
        // An icon with no color bitmap keeps its image in the mask. GetIconInfo creates both
        // bitmaps, so they are deleted before the icon is destroyed.
        GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

TEST_F(ProgramResourcesTest, TheVersionIs1030) {
    const std::string block = ResourceBytes(RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO));
    ASSERT_FALSE(block.empty());
    // The bytes go into a writable buffer because VerQueryValueW takes a non-const block pointer.
    std::vector<char> copy(block.begin(), block.end());
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 3));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(0, 3));
    wchar_t* text = nullptr;
    ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_EQ(std::wstring(text), L"1.0.3.0");
}

TEST_F(ProgramResourcesTest, TheManifestAsksForNoElevationAndNoVersion6Controls) {
    const std::string manifest = ResourceBytes(RT_MANIFEST, MAKEINTRESOURCEW(1));
    ASSERT_FALSE(manifest.empty());
    // asInvoker runs the program with the caller's rights and no elevation prompt. Having no
    // Common-Controls dependency here leaves the main manifest without version 6 of the controls.
    // Each of the five listed identifiers must also appear in it.
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_EQ(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    for (const char* system : {"{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
                               "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                               "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
        EXPECT_NE(manifest.find(system), std::string::npos) << system;
    }
}

// Windows 10 from 1607 reads dpiAwareness, earlier systems dpiAware; both must ask for per-monitor
// layout, or the system stretches the window's bitmap on a high-DPI screen.
TEST_F(ProgramResourcesTest, TheManifestAsksForPerMonitorDpiAwareness) {
    const std::string manifest = ResourceBytes(RT_MANIFEST, MAKEINTRESOURCEW(1));
    EXPECT_NE(manifest.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>"),
              std::string::npos);
    EXPECT_NE(manifest.find("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2"),
              std::string::npos);
}

// The task dialog's own manifest asks for version 6 of the controls, and with it the controls have the dialog.
TEST_F(ProgramResourcesTest, TheSecondManifestBringsTheTaskDialog) {
    // Manifest 2 is checked for its dependency on version 6 of the controls, then activated as a
    // context. comctl32 loaded while that context is active must export TaskDialogIndirect; the
    // context is deactivated and released in the reverse order it was set up.
    EXPECT_NE(ResourceBytes(RT_MANIFEST, MAKEINTRESOURCEW(2)).find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);
    const std::wstring program = (ExecutableFolder() / L"velmora.exe").wstring();
    ACTCTXW request{};
    request.cbSize = sizeof(request);
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = program.c_str();
    request.lpResourceName = MAKEINTRESOURCEW(2);
    HANDLE context = CreateActCtxW(&request);
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();
    ULONG_PTR cookie = 0;
    ASSERT_TRUE(ActivateActCtx(context, &cookie));
    HMODULE controls = LoadLibraryW(L"comctl32.dll");
    EXPECT_NE(controls != nullptr ? GetProcAddress(controls, "TaskDialogIndirect") : nullptr, nullptr);
    DeactivateActCtx(0, cookie);
    ReleaseActCtx(context);
}

}  // namespace
