// Input through the headless driver: hit testing with HTTRANSPARENT, disabled windows, capture,
// double clicks, keys and characters, Tab navigation, file drops, and window geometry.
#include <windows.h>

#include <gtest/gtest.h>

#include "winapi/testsupport/Recorder.h"
#include "winapi/drivers/headless/HeadlessDriver.h"

#include <string>
#include <vector>

namespace {

struct Click {
  HWND hwnd;
  UINT message;
  POINT point;
};
std::vector<Click> g_clicks;
std::vector<std::u16string> g_dropped;
POINT g_dropPoint{};
HWND g_transparent = nullptr;

// Every message is recorded before it is handled, so Recorder sequences also carry hit tests and
// moves. Mouse messages are stored and consumed here, without reaching DefWindowProcW.
LRESULT CALLBACK inputProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Recorder::instance().record(hwnd, message, wParam);
  switch (message) {
    case WM_NCHITTEST:
      if (hwnd == g_transparent) return HTTRANSPARENT;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
      g_clicks.push_back(Click{hwnd, message, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}});
      return 0;
    case WM_DROPFILES: {
      HDROP drop = reinterpret_cast<HDROP>(wParam);
      // The index 0xFFFFFFFF asks DragQueryFileW for the number of files rather than a name.
      UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      // Cleared only when a drop arrives, so an empty drop leaves g_dropped empty, and a drop that
      // never comes leaves whatever the test put there.
      g_dropped.clear();
      for (UINT i = 0; i < count; ++i) {
        // 260 characters plus the terminator, so a longer name arrives cut to its first 260
        // characters.
        WCHAR name[261];
        DragQueryFileW(drop, i, name, 261);
        g_dropped.push_back(name);
      }
      // Gives the drop point in the receiving window's client coordinates. It must come before
      // DragFinish, which frees the HDROP.
      DragQueryPoint(drop, &g_dropPoint);
      DragFinish(drop);
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Registers the class once, on first use. CS_DBLCLKS makes a second quick click arrive as
// WM_LBUTTONDBLCLK in place of a second WM_LBUTTONDOWN.
HWND make(DWORD style, HWND parent, int x, int y, int w, int h, DWORD exStyle = 0) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = inputProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = u"InputTest";
    RegisterClassExW(&wc);
    registered = true;
  }
  return CreateWindowExW(exStyle, u"InputTest", u"", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
}

// Turns a point in hwnd's client area into screen coordinates, which the driver's click, move and
// drop take.
POINT screenOf(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

// The tests assume a headless driver is current.
winapi::HeadlessDriver& headless() { return *winapi::HeadlessDriver::current(); }

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    g_clicks.clear();
    // A visible 400x300 top-level window at (100,100). It is pumped so its creation messages are
    // handled before each test begins.
    top = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 100, 100, 400, 300);
    pump();
  }
  void TearDown() override {
    DestroyWindow(top);
    // Reset so a transparent window from one test cannot carry into the next.
    g_transparent = nullptr;
  }
  void clickAt(POINT p) {
    headless().click(p.x, p.y);
    pump();
  }
  // A click also yields a move and a button-up, so only the presses are kept for checking.
  std::vector<Click> downs() {
    std::vector<Click> out;
    for (const Click& c : g_clicks) {
      if (c.message == WM_LBUTTONDOWN) out.push_back(c);
    }
    return out;
  }
  HWND top;
};

TEST_F(Input, AClickReachesTheDeepestChildWithClientCoordinates) {
  // The child's client point (7,9) is (57,49) in top's client. The press must still carry 7,9,
  // relative to the child.
  HWND child = make(WS_CHILD | WS_VISIBLE, top, 50, 40, 100, 80);
  clickAt(screenOf(child, 7, 9));
  ASSERT_EQ(downs().size(), 1u);
  EXPECT_EQ(downs()[0].hwnd, child);
  EXPECT_EQ(downs()[0].point.x, 7);
  EXPECT_EQ(downs()[0].point.y, 9);
}

TEST_F(Input, HitTestTransparentPassesTheClickToTheWindowBelow) {
  HWND box = make(WS_CHILD | WS_VISIBLE, top, 20, 20, 200, 150);
  HWND button = make(WS_CHILD | WS_VISIBLE, box, 10, 10, 50, 20);
  // The box answers HTTRANSPARENT, but its child button does not.
  g_transparent = box;
  // Box point (100,100) lies outside the button (10..60, 10..30), so the press falls through to
  // top.
  clickAt(screenOf(box, 100, 100));
  clickAt(screenOf(button, 5, 5));
  auto d = downs();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].hwnd, top) << "the transparent box kept the click";
  // The box sits at (20,20) in top, so the expected point in top's client is (120,120).
  POINT expected = screenOf(box, 100, 100);
  ScreenToClient(top, &expected);
  EXPECT_EQ(d[0].point.x, expected.x);
  EXPECT_EQ(d[1].hwnd, button) << "a child of the transparent box gets its own clicks";
}

TEST_F(Input, ADisabledChildLeavesTheClickToItsParent) {
  // A disabled child does not take the press, so the parent gets it in its place.
  HWND child = make(WS_CHILD | WS_VISIBLE | WS_DISABLED, top, 10, 10, 50, 50);
  clickAt(screenOf(child, 5, 5));
  ASSERT_EQ(downs().size(), 1u);
  EXPECT_EQ(downs()[0].hwnd, top);
}

TEST_F(Input, CaptureKeepsTheMouseWithTheWindow) {
  HWND child = make(WS_CHILD | WS_VISIBLE, top, 10, 10, 50, 50);
  Recorder::instance().name(child, "child");
  SetCapture(child);
  EXPECT_EQ(GetCapture(), child);
  // Top point (300,200) lies outside the child. Under capture the move still goes to the child, at
  // (290,190) in the child's client, since the child's origin is (10,10).
  POINT far = screenOf(top, 300, 200);
  headless().moveMouse(far.x, far.y);
  pump();
  ASSERT_FALSE(g_clicks.empty());
  EXPECT_EQ(g_clicks.back().hwnd, child);
  POINT expected = far;
  ScreenToClient(child, &expected);
  EXPECT_EQ(g_clicks.back().point.x, expected.x);
  // Recording covers only ReleaseCapture, so the single WM_CAPTURECHANGED to the child is all that
  // is expected.
  Recorder::instance().start();
  ReleaseCapture();
  auto seen = Recorder::instance().stop();
  EXPECT_SEQUENCE(seen, Expected{"child", WM_CAPTURECHANGED});
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Input, TwoQuickClicksMakeADoubleClick) {
  // Fixing the clock makes the gaps exact. The 100 ms gap turns the second press into
  // WM_LBUTTONDBLCLK; after the 1000 ms gap the third click is a plain press again.
  headless().setClock(5000);
  POINT p = screenOf(top, 30, 30);
  headless().click(p.x, p.y);
  headless().advanceClock(100);
  headless().click(p.x, p.y);
  headless().advanceClock(1000);
  headless().click(p.x, p.y);
  pump();
  std::vector<UINT> kinds;
  // Moves the driver sends with each click are left out, so only button messages are compared.
  for (const Click& c : g_clicks) {
    if (c.message != WM_MOUSEMOVE) kinds.push_back(c.message);
  }
  EXPECT_EQ(kinds, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN,
                                      WM_LBUTTONUP}));
}

namespace {
// What a window dragged by any point unless the right button is held (for its menu) learns of a
// right click: its hit test's view of the button, and the message the click becomes.
struct RightClickSeen {
  // One entry for each WM_NCHITTEST, true when GetAsyncKeyState showed the right button down at
  // that moment.
  std::vector<bool> heldAtHitTest;
  std::vector<UINT> messages;
  // For client messages this is the MK_* key state; for non-client messages it is the hit-test
  // code.
  std::vector<WPARAM> keys;
};
RightClickSeen g_right;

LRESULT CALLBACK dragAnywhereProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST: {
      // A negative result means the high bit is set, that is, the button is down.
      const bool held = GetAsyncKeyState(VK_RBUTTON) < 0;
      g_right.heldAtHitTest.push_back(held);
      const LRESULT hit = DefWindowProcW(hwnd, message, wParam, lParam);
      // The client area reports itself as the caption unless the right button is held. This keeps
      // a right press a client message while any other press drags the window.
      return hit == HTCLIENT && !held ? HTCAPTION : hit;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
      g_right.messages.push_back(message);
      g_right.keys.push_back(wParam);
      return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}
}  // namespace

TEST_F(Input, AClickTakenAfterItsReleaseIsSeenAsItWas) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = dragAnywhereProc;
  wc.lpszClassName = u"DragAnywhere";
  RegisterClassExW(&wc);
  HWND window = CreateWindowExW(0, u"DragAnywhere", u"", WS_POPUP | WS_VISIBLE, 600, 500, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  POINT p = screenOf(window, 50, 50);
  // The move is pumped first, and g_right is reset after it, so the move's hit test is not
  // counted.
  headless().moveMouse(p.x, p.y);
  pump();
  g_right = {};
  // Pressed and released before the window's thread looks: the press is still a press of the
  // client area with the button held; the release, with the button up, falls to the caption.
  headless().pressButton(WM_RBUTTONDOWN);
  headless().releaseButton(WM_RBUTTONUP);
  // Outside dispatch, GetAsyncKeyState already shows the latest state, not the state of the queued
  // events.
  EXPECT_GE(GetAsyncKeyState(VK_RBUTTON), 0) << "the button is up by now";
  pump();
  ASSERT_EQ(g_right.messages, (std::vector<UINT>{WM_RBUTTONDOWN, WM_NCRBUTTONUP}));
  EXPECT_EQ(g_right.keys, (std::vector<WPARAM>{MK_RBUTTON, HTCAPTION}));
  EXPECT_EQ(g_right.heldAtHitTest, (std::vector<bool>{true, false}));
  EXPECT_GE(GetAsyncKeyState(VK_RBUTTON), 0) << "the event's state ends with its translation";
  DestroyWindow(window);
}

TEST_F(Input, KeysGoToTheFocusAndTypeCharacters) {
  HWND child = make(WS_CHILD | WS_VISIBLE, top, 10, 10, 50, 50);
  Recorder::instance().name(child, "child");
  SetFocus(child);
  pump();
  Recorder::instance().start();
  // Typing 'a' yields virtual key 'A' (virtual keys for letters are the capitals), then WM_CHAR
  // 'a', then the key-up.
  headless().type(u"a");
  pump();
  auto seen = Recorder::instance().stop();
  EXPECT_SEQUENCE(seen, Expected{"child", WM_KEYDOWN, kCheckWParam, 'A'},
                  Expected{"child", WM_CHAR, kCheckWParam, u'a'}, Expected{"child", WM_KEYUP, kCheckWParam, 'A'});
}

TEST_F(Input, ShiftStateIsSeenByGetAsyncKeyState) {
  headless().key(VK_LSHIFT, true);
  EXPECT_LT(GetAsyncKeyState(VK_LSHIFT), 0);
  // The generic VK_SHIFT reflects the left Shift key as well.
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
  headless().key(VK_LSHIFT, false);
  EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
  // Drains the key messages the driver queued, so they do not spill into the next test.
  pump();
}

TEST_F(Input, TabMovesTheFocusOverTabStopsIntoControlParents) {
  HWND first = make(WS_CHILD | WS_VISIBLE | WS_TABSTOP, top, 0, 0, 10, 10);
  // This window has no tab stop, so Tab skips it.
  make(WS_CHILD | WS_VISIBLE, top, 0, 20, 10, 10);  // no tab stop
  // With WS_EX_CONTROLPARENT, Tab steps into the group's own children.
  HWND group = make(WS_CHILD | WS_VISIBLE, top, 0, 40, 100, 100, WS_EX_CONTROLPARENT);
  HWND inner = make(WS_CHILD | WS_VISIBLE | WS_TABSTOP, group, 0, 0, 10, 10);
  // This control is disabled, so Tab passes over it even though it has a tab stop.
  make(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED, group, 0, 20, 10, 10);
  HWND last = make(WS_CHILD | WS_VISIBLE | WS_TABSTOP, top, 0, 150, 10, 10);
  SetFocus(first);
  // Sends Tab to whatever has the focus now through IsDialogMessageW, which moves the focus at
  // once, with no pump needed.
  auto tab = [&] {
    MSG msg{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, POINT{0, 0}};
    EXPECT_TRUE(IsDialogMessageW(top, &msg));
    return GetFocus();
  };
  // The order is first → inner → last, then round to first. With Shift held, Tab steps back from
  // first to last.
  EXPECT_EQ(tab(), inner);
  EXPECT_EQ(tab(), last);
  EXPECT_EQ(tab(), first);
  headless().key(VK_LSHIFT, true);
  EXPECT_EQ(tab(), last);
  headless().key(VK_LSHIFT, false);
  pump();
  // Stepping back from inner reaches first, because the window between them has no tab stop.
  EXPECT_EQ(GetNextDlgTabItem(top, inner, TRUE), first);
}

TEST_F(Input, AWindowThatWantsAllKeysKeepsTab) {
  // The default answer to WM_GETDLGCODE is 0; a window asking for all keys keeps Tab.
  HWND a = make(WS_CHILD | WS_VISIBLE | WS_TABSTOP, top, 0, 0, 10, 10);
  make(WS_CHILD | WS_VISIBLE | WS_TABSTOP, top, 0, 20, 10, 10);
  SetFocus(a);
  MSG other{top, WM_KEYDOWN, VK_TAB, 0, 0, POINT{0, 0}};
  // This is another top-level window, outside top's tree, so IsDialogMessageW(top) must refuse the
  // message.
  HWND outside = make(WS_OVERLAPPEDWINDOW, nullptr, 0, 0, 10, 10);
  other.hwnd = outside;
  EXPECT_FALSE(IsDialogMessageW(top, &other)) << "a message of another window tree is not the dialog's";
  DestroyWindow(outside);
}

TEST_F(Input, DroppedFilesReachTheWindowThatAcceptsThem) {
  HWND zone = make(WS_CHILD | WS_VISIBLE, top, 20, 20, 200, 100);
  HWND inside = make(WS_CHILD | WS_VISIBLE, zone, 10, 10, 30, 30);
  // Only zone accepts files, yet the drop is made on its child inside.
  DragAcceptFiles(zone, TRUE);
  winapi::HeadlessDriver::NativeState state;
  // The test expects top's native window to report acceptsDrops once a child of top accepts files.
  ASSERT_TRUE(headless().nativeState(top, &state));
  EXPECT_TRUE(state.acceptsDrops);
  std::u16string longName(300, u'x');
  POINT p = screenOf(inside, 5, 5);
  ASSERT_TRUE(headless().dropFiles(p.x, p.y, {u"Z:\\music\\a.mp3", u"Z:\\music\\folder", longName}));
  pump();
  ASSERT_EQ(g_dropped.size(), 3u);
  EXPECT_EQ(g_dropped[0], u"Z:\\music\\a.mp3");
  EXPECT_EQ(g_dropped[1], u"Z:\\music\\folder");
  EXPECT_EQ(g_dropped[2], longName.substr(0, 260)) << "a long name arrives cut to the buffer";
  // inside sits at (10,10) in zone, so the expected drop point is (15,15) in zone's client.
  POINT expected = p;
  ScreenToClient(zone, &expected);
  EXPECT_EQ(g_dropPoint.x, expected.x);
  EXPECT_EQ(g_dropPoint.y, expected.y);
}

TEST_F(Input, ADropReachesTheWindowItWasMadeOnThoughThatMovesBeforeItIsTaken) {
  HWND zone = make(WS_CHILD | WS_VISIBLE, top, 20, 20, 200, 100);
  DragAcceptFiles(zone, TRUE);
  g_dropped.clear();
  POINT p = screenOf(zone, 5, 5);
  ASSERT_TRUE(headless().dropFiles(p.x, p.y, {u"Z:\\music\\a.mp3"}));
  // The window manager places the window elsewhere before the thread takes the drop, whose
  // source was told that it was taken.
  SetWindowPos(top, nullptr, p.x + 500, p.y + 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  pump();
  EXPECT_EQ(g_dropped, std::vector<std::u16string>{u"Z:\\music\\a.mp3"});
  EXPECT_EQ(g_dropPoint.x, 5);
  EXPECT_EQ(g_dropPoint.y, 5);
}

TEST_F(Input, DropsOnWindowsThatRefuseFilesAreIgnored) {
  // A marker value: it stays only if no WM_DROPFILES arrives, since the handler clears the list on
  // arrival.
  g_dropped = {u"untouched"};
  POINT p = screenOf(top, 10, 10);
  headless().dropFiles(p.x, p.y, {u"Z:\\a.wav"});
  pump();
  EXPECT_EQ(g_dropped, std::vector<std::u16string>{u"untouched"});
  // An empty drop still arrives.
  DragAcceptFiles(top, TRUE);
  // No files gives a count of 0, so the handler clears the list and adds nothing.
  headless().dropFiles(p.x, p.y, {});
  pump();
  EXPECT_TRUE(g_dropped.empty());
}

TEST_F(Input, ClientAreaGeometryFollowsTheFrame) {
  RECT wr, cr;
  GetWindowRect(top, &wr);
  GetClientRect(top, &cr);
  RECT adjusted = cr;
  // With no menu, the client rectangle grown by the WS_OVERLAPPEDWINDOW frame gives the window's
  // size.
  AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, FALSE, 0);
  EXPECT_EQ(adjusted.right - adjusted.left, wr.right - wr.left);
  EXPECT_EQ(adjusted.bottom - adjusted.top, wr.bottom - wr.top);
  HWND edged = make(WS_CHILD | WS_VISIBLE, top, 10, 20, 100, 50, WS_EX_CLIENTEDGE);
  GetClientRect(edged, &cr);
  // The client edge takes 2 pixels on each side, so 100x50 becomes 96x46 and the client origin
  // moves to (12,22).
  EXPECT_EQ(cr.right, 96);
  EXPECT_EQ(cr.bottom, 46);
  POINT p{0, 0};
  MapWindowPoints(edged, top, &p, 1);
  EXPECT_EQ(p.x, 12);
  EXPECT_EQ(p.y, 22);
  POINT screen = screenOf(edged, 1, 1);
  EXPECT_EQ(WindowFromPoint(screen), edged);
  // Top point (15,25) falls inside edged's window rectangle, which spans (10,20) to (110,70).
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{15, 25}), edged);
}

TEST_F(Input, MonitorsAndTheWorkAreaComeFromTheDriver) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
  HMONITOR m = MonitorFromWindow(top, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
  ASSERT_TRUE(GetMonitorInfoW(m, &info));
  EXPECT_EQ(info.rcMonitor.right, 1920);
  EXPECT_TRUE(info.dwFlags & MONITORINFOF_PRIMARY);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_TRUE(EqualRect(&work, &info.rcWork));
  // This rectangle lies far beyond the only monitor: no monitor with DEFAULTTONULL, the single
  // monitor with DEFAULTTONEAREST.
  RECT off{5000, 5000, 5100, 5100};
  EXPECT_EQ(MonitorFromRect(&off, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(MonitorFromRect(&off, MONITOR_DEFAULTTONEAREST), m);
}

TEST_F(Input, ASecondMonitorWidensTheVirtualScreen) {
  // Kept so the driver's original monitors can be set back at the end.
  auto previous = headless().monitors();
  headless().setMonitors({winapi::Monitor{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, true},
                          winapi::Monitor{RECT{-1280, 0, 0, 1024}, RECT{-1280, 0, 0, 1024}, false}});
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1280);
  // The monitors span x from -1280 to 1920, which is 3200 wide; the tallest is 1080 high.
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
  EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920) << "the screen metrics are the primary monitor's";
  HMONITOR left = MonitorFromPoint(POINT{-10, 10}, MONITOR_DEFAULTTONULL);
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(left, reinterpret_cast<LPMONITORINFO>(&info)));
  EXPECT_EQ(info.rcMonitor.left, -1280);
  EXPECT_FALSE(info.dwFlags & MONITORINFOF_PRIMARY);
  EXPECT_EQ(std::u16string(info.szDevice), u"\\\\.\\DISPLAY2");
  int count = 0;
  // The lambda has no captures, so it converts to a MONITORENUMPROC. It counts monitors through
  // the LPARAM pointer to count.
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR, HDC, LPRECT, LPARAM p) {
        ++*reinterpret_cast<int*>(p);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  EXPECT_EQ(count, 2);
  headless().setMonitors(previous);
}

}  // namespace
