// Test support of the layer: what a helper test measures on screens of other sizes. The layer
// takes its DPI from the primary screen once per process, so a test that compares display scales
// runs a helper test of its own executable in a child process per screen; the helper sets the
// screen it is given before anything asks for the DPI and prints what it measures.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "testlib/Process.h"
#include "winapi/drivers/headless/HeadlessDriver.h"
#include "winapi/testsupport/Shapes.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace winapi::testsupport {

/// What a helper measured, by name.
using Measures = std::map<std::string, int>;

/// One monitor of `width` x `height` pixels whose work area leaves the taskbar's strip at the
/// bottom: 40 pixels on a 1080-line screen, as many more as the screen has lines.
inline Monitor screenOf(int width, int height) {
  return Monitor{RECT{0, 0, width, height}, RECT{0, 0, width, height - 40 * height / 1080}, true};
}

/// In a helper: the screen its parent chose (LUMETRA_TEST_SCREEN, "WIDTHxHEIGHT"), to be set
/// before anything asks for the DPI; false without one.
inline bool useParentsScreen() {
  const char* screen = std::getenv("LUMETRA_TEST_SCREEN");
  int width = 0, height = 0;
  if (screen == nullptr || std::sscanf(screen, "%dx%d", &width, &height) != 2) return false;
  HeadlessDriver::current()->setMonitors({screenOf(width, height)});
  return true;
}

/// In a helper: one measure, for the parent to read.
inline void printMeasure(const std::string& name, int value) {
  std::printf("measure %s=%d\n", name.c_str(), value);
  std::fflush(stdout);
}

/// In a helper: calls `open`, which shows one of the layer's dialogs for real and waits for it,
/// and `look` with the dialog once it is up and painted; the dialog is then cancelled.
inline void lookAtDialog(const std::function<void()>& open, const std::function<void(HWND)>& look) {
  static const std::function<void(HWND)>* s_look = nullptr;
  static int s_ticks = 0;
  s_look = &look;
  s_ticks = 0;
  HeadlessDriver::current()->scriptRun();
  // The dialog's own loop runs the timer; a tick after the one that finds it up, it has painted.
  const UINT_PTR timer = SetTimer(nullptr, 0, 2, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = GetActiveWindow();
    WCHAR name[16] = {};
    GetClassNameW(dialog, name, 16);
    if (s_look == nullptr || std::u16string(name) != u"#32770" || ++s_ticks < 2) return;
    const std::function<void(HWND)>* look = s_look;
    s_look = nullptr;
    (*look)(dialog);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  open();
  KillTimer(nullptr, timer);
  EXPECT_EQ(s_look, nullptr) << "the dialog showed";
  s_look = nullptr;
}

/// The whole surface of a top-level window, its frame included.
inline Picture surfaceOf(HWND top) {
  PixelBuffer surface;
  EXPECT_TRUE(HeadlessDriver::current()->capture(top, &surface));
  return pictureOf(surface);
}

/// Where a window stands in its top-level window's surface.
inline RECT placeInSurface(HWND top, HWND window) {
  RECT frame{}, own{};
  GetWindowRect(top, &frame);
  GetWindowRect(window, &own);
  OffsetRect(&own, -frame.left, -frame.top);
  return own;
}

/// A window's client area in its top-level window's surface.
inline RECT clientInSurface(HWND top, HWND window) {
  RECT frame{}, client{};
  GetWindowRect(top, &frame);
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  OffsetRect(&client, -frame.left, -frame.top);
  return client;
}

/// The ink of black text, its smoothed edges' lighter half left out.
inline bool isInk(uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) < 0x80 && ((rgb >> 8) & 0xFF) < 0x80 && (rgb & 0xFF) < 0x80;
}

/// Runs `helper` ("Suite.DISABLED_Name") on a screen of `width` x `height` and answers what it
/// measured; a failure of the helper fails the calling test.
inline Measures measuredOn(const std::string& helper, int width, int height,
                           lumetra::testlib::Environment environment = {}) {
  environment.emplace_back("LUMETRA_TEST_SCREEN", std::to_string(width) + "x" + std::to_string(height));
  const lumetra::testlib::RunResult result = lumetra::testlib::run(
      {lumetra::testlib::selfPath().string(), "--gtest_filter=" + helper, "--gtest_also_run_disabled_tests"},
      environment);
  EXPECT_EQ(result.exitCode, 0) << helper << " on " << width << " x " << height << ":\n" << result.output;
  Measures measures;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (line.rfind("measure ", 0) != 0 || equals == std::string::npos) continue;
    measures[line.substr(8, equals - 8)] = std::atoi(line.c_str() + equals + 1);
  }
  return measures;
}

/// Whether a length drawn from a text is about `factor` times its length at scale 1: within a
/// fifth, as the font's size rounds to whole pixels (8 points are 11, 21 and 43 pixels) and the
/// ink's smoothed edges to a pixel more or less.
inline ::testing::AssertionResult aboutTimes(int factor, const Measures& atOne, const Measures& atScale,
                                             const std::string& name) {
  const auto one = atOne.find(name), scaled = atScale.find(name);
  if (one == atOne.end() || scaled == atScale.end()) return ::testing::AssertionFailure() << name << " not measured";
  const int wanted = factor * one->second;
  if (one->second > 0 && std::abs(scaled->second - wanted) * 5 <= wanted) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << name << " is " << scaled->second << " at scale " << factor << ", "
                                       << one->second << " at scale 1";
}

/// Whether a length drawn from a design at 96 DPI is `factor` times its length at scale 1, to
/// `slack` pixels (the smoothed edges of shapes drawn again at the scale).
inline ::testing::AssertionResult exactlyTimes(int factor, const Measures& atOne, const Measures& atScale,
                                               const std::string& name, int slack = 0) {
  const auto one = atOne.find(name), scaled = atScale.find(name);
  if (one == atOne.end() || scaled == atScale.end()) return ::testing::AssertionFailure() << name << " not measured";
  if (one->second > 0 && std::abs(scaled->second - factor * one->second) <= slack) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << name << " is " << scaled->second << " at scale " << factor << ", "
                                       << one->second << " at scale 1";
}

}  // namespace winapi::testsupport
