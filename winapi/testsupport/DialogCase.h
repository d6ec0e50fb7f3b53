// What the cases of the common dialogs share: a fixture on the headless driver with no scripted
// answers and no message boxes left from another case, the place of a list's row, and the words
// of buttons and labels that do not fit them.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "testlib/TempDir.h"
#include "winapi/drivers/headless/HeadlessDriver.h"

#include <string>

namespace winapi::testsupport {

/// A case of a dialog on the headless driver, with a folder of its own, which `fill` fills.
class DialogCase : public testing::Test {
 protected:
  void SetUp() final {
    driver = HeadlessDriver::current();
    ASSERT_NE(driver, nullptr);
    driver->clearAnswers();
    driver->clearShownMessageBoxes();
    fill();
  }
  virtual void fill() {}

  HeadlessDriver* driver = nullptr;
  lumetra::testlib::TempDir dir;
};

/// The window's text.
inline std::u16string textOf(HWND hwnd) {
  char16_t text[1024] = {};
  GetWindowTextW(hwnd, text, 1024);
  return text;
}

/// The screen point in the middle of the control, where a user clicks it.
inline POINT middleOnScreen(HWND control) {
  RECT r{};
  GetClientRect(control, &r);
  POINT p{r.right / 2, r.bottom / 2};
  ClientToScreen(control, &p);
  return p;
}

/// The screen point in the row of the list box `list` that shows `name` (a row it shows), found by
/// the row's own text, where a user clicks it; a failure of the case, and (-1, -1), when no row
/// shows it.
inline POINT rowOnScreen(HWND list, const std::u16string& name) {
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT row = 0; row < count; ++row) {
    char16_t text[256] = {};
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    if (text != name) continue;
    RECT r{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    POINT p{r.left + 30, (r.top + r.bottom) / 2};
    ClientToScreen(list, &p);
    return p;
  }
  ADD_FAILURE() << "no row shows \"" << std::string(name.begin(), name.end()) << "\"";
  return POINT{-1, -1};
}

/// Interface languages whose words run longer or wider than English, or in other scripts: the
/// dialogs are tried in each.
inline constexpr const char* kWordyLocales[] = {
    "de_DE.UTF-8", "fi_FI.UTF-8", "ru_RU.UTF-8", "uk_UA.UTF-8", "el_GR.UTF-8", "hu_HU.UTF-8", "pt_BR.UTF-8",
    "fr_FR.UTF-8", "pl_PL.UTF-8", "vi_VN.UTF-8", "ja_JP.UTF-8", "ko_KR.UTF-8", "zh_CN.UTF-8", "zh_TW.UTF-8",
    "th_TH.UTF-8", "hi_IN.UTF-8", "he_IL.UTF-8", "ar_EG.UTF-8", "fa_IR.UTF-8", "tr_TR.UTF-8"};

/// The buttons and labels of `dialog` whose words (mnemonic marks left out) are wider than the
/// control shows, each as "words (needs N, has M)" in UTF-8 after a "; ", or empty when all fit; a button's text needs
/// room for its sunken edge at both sides as well. Statics that show no mnemonics (titles and status lines, which wrap)
/// are left out.
inline std::string cutWords(HWND dialog) {
  std::string cut;
  for (HWND control = GetWindow(dialog, GW_CHILD); control != nullptr; control = GetWindow(control, GW_HWNDNEXT)) {
    char16_t className[32] = {};
    GetClassNameW(control, className, 32);
    const std::u16string kind = className;
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    const bool button = kind == u"Button";
    if (!button && (kind != u"Static" || (style & SS_NOPREFIX) != 0)) continue;
    std::u16string shown;
    const std::u16string text = textOf(control);
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'&' && ++i == text.size()) break;
      shown.push_back(text[i]);
    }
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    RECT r{};
    GetClientRect(control, &r);
    const int needs = size.cx + (button ? 2 * GetSystemMetrics(SM_CXEDGE) : 0);
    if (needs > r.right) {
      std::string words(shown.size() * 3, '\0');
      words.resize(
          static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, shown.c_str(), static_cast<int>(shown.size()),
                                                  words.data(), static_cast<int>(words.size()), nullptr, nullptr)));
      cut += "; " + words + " (needs " + std::to_string(needs) + ", has " + std::to_string(r.right) + ")";
    }
  }
  return cut;
}

/// What `measureWordsAndCancel` found in the dialog it met; set it to a failure's text before.
inline std::string g_cutWords;

/// A timer's callback: once a dialog is open, keeps its `cutWords` in `g_cutWords` and cancels it.
inline void CALLBACK measureWordsAndCancel(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = FindWindowW(u"#32770", nullptr);
  if (dialog == nullptr) return;
  KillTimer(nullptr, id);
  g_cutWords = cutWords(dialog);
  SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

}  // namespace winapi::testsupport
