// Linked into test programs that run side by side with other window tests: the program's windows
// live on a desktop of its own, so that its foreground window, its focus and the keys it holds down
// are not taken by another test program's windows. The clipboard stays the session's.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

class OwnDesktop : public ::testing::Environment {
public:
    void SetUp() override {
        const std::wstring name = L"velmora-test-" + std::to_wstring(GetCurrentProcessId());
        // Wine shows a new desktop as a screen of its own, 800 x 600 unless told otherwise: it is
        // given the size of the screen the program started on, so windows have the room they
        // would have had.
        const std::wstring size =
            std::to_wstring(GetSystemMetrics(SM_CXSCREEN)) + L"x" + std::to_wstring(GetSystemMetrics(SM_CYSCREEN));
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Explorer\\Desktops", 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &key, nullptr) == ERROR_SUCCESS) {
            RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(size.c_str()),
                           static_cast<DWORD>((size.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(key);
        }
        desktop_ = CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        ASSERT_NE(desktop_, nullptr) << "CreateDesktopW failed with " << GetLastError();
        ASSERT_TRUE(SetThreadDesktop(desktop_)) << "SetThreadDesktop failed with " << GetLastError();
    }

private:
    HDESK desktop_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const ownDesktop = ::testing::AddGlobalTestEnvironment(new OwnDesktop);

}  // namespace
