// What the cases of the common dialogs share: a fixture on the headless driver with no scripted
// answers and no message boxes left from another case, and the place of a list's row.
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

}  // namespace winapi::testsupport
