/*
 * Checks from test code that a window's controls are laid out well on screen: each visible label
 * and button text fits its control, no visible control reaches outside the client area or overlaps
 * another except group boxes, a label's text line is level with the controls on its row, and
 * controls use the message font of a given DPI. Text is measured with DrawTextW and DT_CALCRECT in
 * each control's own font and compared with its client rectangle, with allowances for button
 * frames and check boxes scaled from 96 DPI. A DPI argument of zero or less falls back to the DPI
 * named in the environment, else 96.
 */
#include "window_fit.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// Windows 10's calls, which the program's Windows 7 headers leave out.
extern "C" __declspec(dllimport) BOOL WINAPI SystemParametersInfoForDpi(UINT action, UINT parameter, PVOID value,
                                                                         UINT update, UINT dpi);

namespace {

// Names longer than 63 characters would be cut; the standard control names compared here are much
// shorter.
std::wstring ClassOf(HWND control) {
    wchar_t name[64]{};
    GetClassNameW(control, name, 64);
    return name;
}

std::wstring TextOf(HWND control) {
    // One more character than the length leaves room for the terminator; the string is then cut to
    // what GetWindowTextW actually copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string Narrow(const std::wstring& text) {
    // With a length of -1 the first call counts the terminator too, so the string is one too long
    // until the last resize removes it; an empty text gives a size of 1, then 0.
    std::string narrow(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr,
                                                                    nullptr)),
                       '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), static_cast<int>(narrow.size()), nullptr, nullptr);
    narrow.resize(narrow.size() - 1);
    return narrow;
}

// The text's extent in the control's own font; wrapped at width when width > 0.
SIZE MeasureText(HWND control, const std::wstring& text, UINT format, int width) {
    // Measures in the font the control draws with; the previous font is selected back before the
    // context is released.
    HDC context = GetDC(control);
    HGDIOBJ previous = SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    // With width 0 and DT_SINGLELINE, DT_CALCRECT widens the right edge to the text; with
    // DT_WORDBREAK the width holds and the bottom grows with the lines.
    RECT bounds{0, 0, width, 0};
    DrawTextW(context, text.c_str(), -1, &bounds, format | DT_CALCRECT);
    SelectObject(context, previous);
    ReleaseDC(control, context);
    return SIZE{bounds.right, bounds.bottom};
}

// Only direct children, in Z order; hidden controls are left out of every check.
std::vector<HWND> VisibleChildren(HWND window) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child)) {
            children.push_back(child);
        }
    }
    return children;
}

RECT RectInParent(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool IsGroupBox(HWND control) {
    return ClassOf(control) == L"Button" && (GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// The room a control's text needs beside the text itself: a push button's frame and focus
// rectangle, a check box's box and gap. Generous to the control: a failure is a real cut.
SIZE GetFrameAllowance(HWND control, int dpi) {
    // A check or radio box needs its box plus a gap, 13 + 3 = 16 pixels at 96 DPI and 32 at 192; a
    // push button needs its edges, one more pixel each side and a focus margin, which with 2-pixel
    // edges comes to 2 * (2 + 1) + 4 = 10 wide and 6 high.
    const auto style = GetWindowLongPtrW(control, GWL_STYLE);
    if (ClassOf(control) != L"Button") {
        return SIZE{0, 0};
    }
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
        return SIZE{MulDiv(13, dpi, 96) + MulDiv(3, dpi, 96), 0};
    case BS_GROUPBOX:
        return SIZE{MulDiv(16, dpi, 96), 0};
    default:
        return SIZE{2 * (GetSystemMetrics(SM_CXEDGE) + 1) + MulDiv(4, dpi, 96),
                    2 * (GetSystemMetrics(SM_CYEDGE) + 1)};
    }
}

void ExpectTextFits(HWND control, const std::string& where, int dpi) {
    const std::wstring className = ClassOf(control);
    const auto style = GetWindowLongPtrW(control, GWL_STYLE);
    const std::wstring text = TextOf(control);
    // Only labels and buttons with text are checked; edit boxes and lists may hold more than they
    // show.
    if (text.empty() || (className != L"Static" && className != L"Button")) {
        return;
    }
    RECT client{};
    GetClientRect(control, &client);
    const std::string name = where + ": \"" + Narrow(text) + "\"";
    UINT format = 0;
    if (className == L"Static") {
        const auto type = style & SS_TYPEMASK;
        // Texts that are made to be cut (a path, a preview) or are pictures are not labels.
        if ((style & SS_ELLIPSISMASK) != 0 || type == SS_ICON || type == SS_BITMAP || type == SS_ETCHEDHORZ ||
            type == SS_OWNERDRAW) {
            return;
        }
        // Without SS_NOPREFIX an ampersand marks a mnemonic and is not drawn, and the measurement
        // must treat it the same way.
        format = (style & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0;
        // Left, centred and right labels wrap unless SS_CENTERIMAGE keeps them on one line.
        const bool wraps = (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) && (style & SS_CENTERIMAGE) == 0;
        if (wraps) {
            // A wrapping text may take more lines, but each must fit and all of them must show.
            const SIZE wrapped = MeasureText(control, text, format | DT_WORDBREAK, client.right);
            EXPECT_LE(wrapped.cx, client.right) << name << " is wider than its control";
            EXPECT_LE(wrapped.cy, client.bottom) << name << " needs " << wrapped.cy << " pixels of height, has "
                                                 << client.bottom;
            return;
        }
    } else if ((style & BS_MULTILINE) != 0) {
        return;
    }
    const SIZE extent = MeasureText(control, text, format | DT_SINGLELINE, 0);
    const SIZE allowance = GetFrameAllowance(control, dpi);
    EXPECT_LE(extent.cx + allowance.cx, client.right)
        << name << " needs " << extent.cx + allowance.cx << " pixels of width, has " << client.right;
    EXPECT_LE(extent.cy + allowance.cy, client.bottom)
        << name << " needs " << extent.cy + allowance.cy << " pixels of height, has " << client.bottom;
}

}  // namespace

int GetExpectedScreenDpi() {
    // A missing or non-numeric value makes atoi return 0, which falls back to 96.
    const char* value = std::getenv("VELMORA_TEST_DPI");
    const int dpi = value != nullptr ? std::atoi(value) : 0;
    return dpi > 0 ? dpi : 96;
}

void ExpectEveryTextFits(HWND window, const std::string& where, int dpi) {
    ASSERT_NE(window, nullptr) << where;
    // A dpi of zero or less means the screen DPI the tests run at.
    dpi = dpi > 0 ? dpi : GetExpectedScreenDpi();
    RECT client{};
    GetClientRect(window, &client);
    const std::vector<HWND> children = VisibleChildren(window);
    for (HWND child : children) {
        ExpectTextFits(child, where, dpi);
        const RECT rect = RectInParent(child);
        const std::string name = where + ": control " + std::to_string(GetDlgCtrlID(child)) + " \"" +
                                 Narrow(TextOf(child)) + "\"";
        // Each control must lie wholly in the client area, in parent client coordinates.
        EXPECT_TRUE(rect.left >= 0 && rect.top >= 0 && rect.right <= client.right && rect.bottom <= client.bottom)
            << name << " reaches out of the window: (" << rect.left << ", " << rect.top << ") to (" << rect.right
            << ", " << rect.bottom << ") in " << client.right << " x " << client.bottom;
    }
    // Each pair of visible controls is compared once.
    for (std::size_t i = 0; i < children.size(); ++i) {
        for (std::size_t j = i + 1; j < children.size(); ++j) {
            // A group box encloses the controls it frames, so any pair with one is skipped.
            if (IsGroupBox(children[i]) || IsGroupBox(children[j])) {
                continue;
            }
            const RECT a = RectInParent(children[i]);
            const RECT b = RectInParent(children[j]);
            RECT overlap{};
            // IntersectRect reports no overlap for rectangles that only touch, since a RECT's
            // right and bottom edges are exclusive.
            EXPECT_FALSE(IntersectRect(&overlap, &a, &b))
                << where << ": \"" << Narrow(TextOf(children[i])) << "\" (" << GetDlgCtrlID(children[i])
                << ") and \"" << Narrow(TextOf(children[j])) << "\" (" << GetDlgCtrlID(children[j]) << ") overlap";
        }
    }
}

namespace {

// Where a control draws one line of its text, from its own top, as the platform's controls do: a
// label at its top (centred with SS_CENTERIMAGE), a single-line edit box one pixel inside its
// edge, buttons and drop-down lists centred; -1 for a control that shows no one line of text.
int GetTextOffset(HWND control, int textHeight) {
    const std::wstring className = ClassOf(control);
    const auto style = GetWindowLongPtrW(control, GWL_STYLE);
    RECT rect{};
    GetWindowRect(control, &rect);
    // For a control 23 pixels high and text 15 high the centred offset is 4.
    const int centred = (static_cast<int>(rect.bottom - rect.top) - textHeight) / 2;
    if (className == L"Static") {
        return (style & SS_CENTERIMAGE) != 0 ? centred : 0;
    }
    if (className == L"Edit") {
        if ((style & ES_MULTILINE) != 0) {
            return -1;
        }
        const bool edged = (GetWindowLongPtrW(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0;
        // A client edge puts the text SM_CYEDGE plus one pixel below the control's top.
        return edged ? GetSystemMetrics(SM_CYEDGE) + 1 : 0;
    }
    if (className == L"Button") {
        // Group boxes draw their text on the frame and multiline buttons wrap, so neither has one
        // line to compare.
        return (style & BS_TYPEMASK) == BS_GROUPBOX || (style & BS_MULTILINE) != 0 ? -1 : centred;
    }
    return className == L"ComboBox" ? centred : -1;
}

}  // namespace

// Each visible static with text is a label, and each visible control to its right that overlaps it
// vertically and shows one line of text belongs to its row.
void ExpectLabelsLevelWithTheirRows(HWND window, const std::string& where, int dpi) {
    ASSERT_NE(window, nullptr) << where;
    dpi = dpi > 0 ? dpi : GetExpectedScreenDpi();
    const std::vector<HWND> children = VisibleChildren(window);
    for (HWND label : children) {
        if (ClassOf(label) != L"Static" || TextOf(label).empty()) {
            continue;
        }
        // One height is measured in the label's font and used for the label and for every control
        // on its row.
        const int textHeight = MeasureText(label, L"Ag", DT_SINGLELINE, 0).cy;
        const RECT labelRect = RectInParent(label);
        const int labelText = labelRect.top + GetTextOffset(label, textHeight);
        // The row's controls are those to the label's right that share its height.
        for (HWND child : children) {
            const RECT rect = RectInParent(child);
            const int offset = GetTextOffset(child, textHeight);
            // A control counts only if it starts at or right of the label's right edge and
            // overlaps the label's height.
            if (child == label || rect.left < labelRect.right || rect.top >= labelRect.bottom ||
                rect.bottom <= labelRect.top || offset < 0) {
                continue;
            }
            const int rowText = rect.top + offset;
            // The tolerance scales with DPI: 2 pixels at 96, 4 at 192.
            EXPECT_LE(std::abs(labelText - rowText), MulDiv(2, dpi, 96))
                << where << ": the text of \"" << Narrow(TextOf(label)) << "\" starts at " << labelText
                << ", that of the " << Narrow(ClassOf(child)) << " \"" << Narrow(TextOf(child)) << "\" on its row at "
                << rowText;
        }
    }
}

void ExpectMessageFont(HWND control, int dpi, const std::string& where) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    // The message font in the non-client metrics, scaled for the given DPI, is the reference for
    // height, face and weight.
    ASSERT_TRUE(SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0,
                                           static_cast<UINT>(dpi)));
    const std::string name = where + ": \"" + Narrow(TextOf(control)) + "\"";
    LOGFONTW font{};
    const auto handle = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    // WM_GETFONT returns null when a control uses the system font, which is what the failure
    // message reports.
    ASSERT_NE(handle, nullptr) << name << " has the bold system font";
    ASSERT_NE(GetObjectW(handle, sizeof(font), &font), 0) << name;
    EXPECT_EQ(font.lfHeight, metrics.lfMessageFont.lfHeight) << name;
    EXPECT_EQ(std::wstring(font.lfFaceName), metrics.lfMessageFont.lfFaceName) << name;
    EXPECT_EQ(font.lfWeight, metrics.lfMessageFont.lfWeight) << name;
}

void ExpectMessageFontEverywhere(HWND window, int dpi, const std::string& where) {
    // Every visible child is checked, whatever its class.
    for (HWND child : VisibleChildren(window)) {
        ExpectMessageFont(child, dpi, where);
    }
}
