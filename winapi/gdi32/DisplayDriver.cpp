// The null defaults of the driver interface and the one driver of this process.
#include "winapi/gdi32/DisplayDriver.h"

#include "winapi/kernel32/clock.h"

#include <errno.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace winapi {

// The default screen is one primary monitor whose work area is the whole of `kDefaultScreen`, so
// no room is kept back for a taskbar.
std::vector<Monitor> DisplayDriver::monitors() { return {Monitor{kDefaultScreen, kDefaultScreen, true}}; }

RECT DisplayDriver::frameInsets(DWORD, DWORD) { return RECT{0, 0, 0, 0}; }
// This goes through the virtual `frameInsets`, so a driver that overrides only `frameInsets` gets
// the same frame here as well.
RECT DisplayDriver::windowFrame(NativeWindow, DWORD style, DWORD exStyle) { return frameInsets(style, exStyle); }
NativeWindow DisplayDriver::createWindow(HWND, const RECT&, const WindowHints&) { return 0; }
void DisplayDriver::destroyWindow(NativeWindow) {}
void DisplayDriver::setTitle(NativeWindow, const std::u16string&) {}
void DisplayDriver::setBounds(NativeWindow, const RECT&) {}
// This calls the virtual `setBounds`, so a driver that overrides only `setBounds` also handles
// size changes.
void DisplayDriver::setSize(NativeWindow window, const RECT& windowRect) { setBounds(window, windowRect); }
// The null driver never reports a place, so no report can be stale.
bool DisplayDriver::takeReportedPlace(NativeWindow, const RECT&) { return true; }
void DisplayDriver::setHints(NativeWindow, const WindowHints&) {}
void DisplayDriver::setVisible(NativeWindow, bool, bool) {}
void DisplayDriver::setMinimized(NativeWindow, bool) {}
void DisplayDriver::setMaximized(NativeWindow, bool) {}
void DisplayDriver::setShape(NativeWindow, const Region*) {}
void DisplayDriver::setIcon(NativeWindow, int, int, const std::vector<uint32_t>&) {}
void DisplayDriver::activate(NativeWindow) {}
void DisplayDriver::noteUserAction(uint32_t) {}
// False makes the caller run its own move-or-size loop.
bool DisplayDriver::beginMoveResize(NativeWindow, int, POINT) { return false; }
void DisplayDriver::acceptDrops(NativeWindow, bool) {}
void DisplayDriver::present(NativeWindow, const PixelBuffer&, const RECT&, POINT) {}
void DisplayDriver::captureScreen(const RECT&, PixelBuffer&) {}
ModalAnswer DisplayDriver::takeModalAnswer(ModalAnswer::Kind) { return ModalAnswer{}; }
bool DisplayDriver::defaultPrinter(Printer*) { return false; }
void DisplayDriver::printPage(PrintedPage) {}

void DisplayDriver::messageBoxShown(const ShownMessageBox&) {}
bool DisplayDriver::addTrayIcon(const TrayIcon&) { return false; }
void DisplayDriver::updateTrayIcon(const TrayIcon&) {}
void DisplayDriver::removeTrayIcon(HWND, UINT) {}
// `error` must not be null, since it is written without a check.
bool DisplayDriver::grabHotKey(UINT, UINT, DWORD* error) {
  *error = ERROR_NOT_SUPPORTED;
  return false;
}
void DisplayDriver::ungrabHotKey(UINT, UINT) {}
void DisplayDriver::setCapture(NativeWindow) {}
bool DisplayDriver::grabInput(NativeWindow) { return false; }
void DisplayDriver::ungrabInput() {}
void DisplayDriver::setCursor(PointerShape) {}
bool DisplayDriver::cursorPos(POINT*) { return false; }
bool DisplayDriver::setCursorPos(int, int) { return false; }

ULONGLONG DisplayDriver::now() { return clock::now(); }

namespace {
// Atomic so that a store from `setDisplayDriverOpener` and the load on first use do not race; it
// is read only once, so an opener set after the first `displayDriver()` call is never used.
std::atomic<DisplayDriver* (*)()> g_opener{nullptr};
}  // namespace

void setDisplayDriverOpener(DisplayDriver* (*open)()) { g_opener.store(open); }

DisplayDriver& displayDriver() {
  static DisplayDriver* driver = nullptr;
  static std::once_flag once;
  // `call_once` runs the opener once, and concurrent first callers wait until it has finished, so
  // all of them get the same driver.
  std::call_once(once, [] {
    DisplayDriver* (*open)() = g_opener.load();
    // The opener may return null, which leads to the exit below.
    if (open != nullptr) driver = open();
    if (driver == nullptr) {
      // A program linked without the drivers has no display: it says so and ends, as it does
      // when its display does not answer.
      std::fprintf(stderr, "%s: no display driver\n", program_invocation_short_name);
      // `_exit` skips stdio flushing, atexit handlers and static destructors, so the message is
      // flushed first.
      std::fflush(stderr);
      _exit(1);
    }
  });
  // The driver is never deleted, so the reference stays valid for the life of the process.
  return *driver;
}

}  // namespace winapi
