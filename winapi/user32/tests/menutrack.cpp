// The modal menu loop: the owner's messages for a scripted choice, a cancel and no answer; the
// posted command after the return; the refusals; and the real loop on injected input (highlight
// by keys and pointer, separators and greyed items, sub-menus, mnemonics, every way out), with
// the owner's timers and other threads' sends served meanwhile; placement; the SetMenu band.
#include <windows.h>

#include <gtest/gtest.h>

#include "winapi/drivers/headless/HeadlessDriver.h"
#include "winapi/testsupport/PaintCheck.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using winapi::HeadlessDriver;

namespace {

struct Message {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Id of the timer that drives g_steps. It must differ from any timer a test sets on the owner,
// such as 5 in the timer test, or ownerProc would run steps on that timer's ticks.
constexpr UINT_PTR kStepTimer = 99;
// Timers run at most every 10 ms, as on Windows; each step moves the clock on by that much.
constexpr UINT kStep = 10;

// What the owner saw, and the steps a test runs inside the loop, one per tick of a timer. Timers
// come after input, so the input of one step has been handled when the next one runs.
std::vector<Message> g_seen;
// Steps are run in order by ownerProc; g_next is the index of the next one.
std::vector<std::function<void()>> g_steps;
// ownerProc raises g_next before it calls the step, so a step that lowers it again runs once more
// on the next tick (the waiting step in the timer test does this).
size_t g_next = 0;
// Optional hook that sees every owner message, menu or not, after it is recorded and before
// ownerProc acts on it. SetUp and TearDown clear it, because tests capture their locals by
// reference.
std::function<void(UINT, WPARAM, LPARAM)> g_onMessage;

// Only these messages go into g_seen, so kinds() compares menu traffic without the timer, mouse
// and paint messages around it.
bool isMenuMessage(UINT m) {
  return m == WM_ENTERMENULOOP || m == WM_EXITMENULOOP || m == WM_INITMENU || m == WM_INITMENUPOPUP ||
         m == WM_UNINITMENUPOPUP || m == WM_MENUSELECT || m == WM_COMMAND || m == WM_MEASUREITEM || m == WM_DRAWITEM;
}

// The order of work is: record, call the hook, serve the step timer, answer a measure request, and
// pass everything else to DefWindowProcW. The hook therefore also sees each step tick before the
// step runs.
LRESULT CALLBACK ownerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (isMenuMessage(message)) g_seen.push_back(Message{message, wParam, lParam});
  if (g_onMessage) g_onMessage(message, wParam, lParam);
  if (message == WM_TIMER && wParam == kStepTimer) {
    if (g_next < g_steps.size()) {
      g_steps[g_next++]();
    } else {
      // Whatever a test forgot to end, no test hangs on a menu.
      EndMenu();
    }
    // Set again, the step timer goes behind the loop's own timers that fall due with it.
    KillTimer(hwnd, kStepTimer);
    SetTimer(hwnd, kStepTimer, kStep, nullptr);
    // The timer set again is due kStep after now. Moving the clock on by kStep makes it due at the
    // loop's next wait, so steps run one per pass without real time passing. A step's own
    // advanceClock adds to this.
    HeadlessDriver::current()->advanceClock(kStep);
    return 0;
  }
  // Every owner-drawn item gets the same 60 by 24 size, which the owner-drawn test counts and the
  // picture test paints into.
  if (message == WM_MEASUREITEM) {
    auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    mi->itemWidth = 60;
    mi->itemHeight = 24;
    return TRUE;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class MenuTrack : public ::testing::Test {
 protected:
  // Each test starts with the driver's scripted answers cleared, the clock at 1000, and an active,
  // visible owner at (100, 100) sized 600 by 400. The class is registered once per process, since
  // a second registration of the same name fails.
  void SetUp() override {
    driver = HeadlessDriver::current();
    ASSERT_NE(driver, nullptr);
    driver->clearAnswers();
    driver->setClock(1000);
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = ownerProc;
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      wc.lpszClassName = u"MenuOwner";
      RegisterClassExW(&wc);
      registered = true;
    }
    owner = CreateWindowExW(0, u"MenuOwner", u"owner", WS_POPUP | WS_VISIBLE, 100, 100, 600, 400, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    SetActiveWindow(owner);
    // Dispatches what creation and activation queued, so none of it runs inside the first loop a
    // test starts.
    drain();
    // Positions 0 to 4 are: Open (id 1), a separator, Greyed (id 2, greyed), Save (id 3), and the
    // sub-menu Sub holding Ten (10) and Eleven (11). rowPoint's rows and the expected ids in the
    // tests follow this layout.
    menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, u"&Open");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 2, u"&Greyed");
    AppendMenuW(menu, MF_STRING, 3, u"&Save\tCtrl+S");
    sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 10, u"&Ten");
    AppendMenuW(sub, MF_STRING, 11, u"E&leven");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"S&ub");
    // The globals outlive each test, so every test starts with no record, no steps and no hook.
    g_seen.clear();
    g_steps.clear();
    g_next = 0;
    g_onMessage = nullptr;
  }
  void TearDown() override {
    // The hook is dropped first. Otherwise the messages sent by the destruction below would reach
    // a lambda whose captured locals are gone.
    g_onMessage = nullptr;
    DestroyMenu(menu);
    DestroyWindow(owner);
    drain();
    driver->clearAnswers();
  }
  // Removes and dispatches queued messages for every window of the thread until the queue is
  // empty. It never ends while a timer keeps setting itself again.
  static void drain() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  // Runs the real loop at (200, 150) with the steps; answers what TrackPopupMenu answered.
  BOOL runTracking(UINT flags, std::vector<std::function<void()>> steps) {
    g_steps = std::move(steps);
    g_next = 0;
    // With this answer TrackPopupMenu runs the loop on injected input. scriptMenuItem and
    // scriptCancel give an answer without input, and with no answer the call cancels at once.
    driver->scriptRun();
    // The timer is armed and already due before the call, so the first step runs at the loop's
    // first wait.
    SetTimer(owner, kStepTimer, kStep, nullptr);
    driver->advanceClock(kStep);
    BOOL result = TrackPopupMenu(menu, flags, kX, kY, 0, owner, nullptr);
    // Stops the ticks, so the ownerProc fallback cannot call EndMenu during a later drain or test.
    KillTimer(owner, kStepTimer);
    return result;
  }
  // The screen point in the middle of a row of the top popup (rows 19 high, separators 9).
  static POINT rowPoint(int row) {
    // These are the row tops: rows 19 high and the separator 9. The point lies 40 px in, 3 px for
    // the offset of the first row, and 4 px into the row. For example, row 3 gives (240, 150 + 3 +
    // 47 + 4 = 204) and the separator gives (240, 176).
    static const int tops[] = {0, 19, 28, 47, 66};
    return POINT{kX + 40, kY + 3 + tops[row] + 4};
  }
  std::vector<UINT> selectedIds() const {
    std::vector<UINT> ids;
    for (const Message& m : g_seen) {
      // A WM_MENUSELECT with flags 0xFFFF is the close notice sent as the menu ends. Every other
      // one gives in its low word the highlighted item's id, or its position when the item opens a
      // sub-menu.
      if (m.message == WM_MENUSELECT && HIWORD(m.wParam) != 0xFFFF) ids.push_back(LOWORD(m.wParam));
    }
    return ids;
  }
  std::vector<UINT> kinds() const {
    std::vector<UINT> out;
    for (const Message& m : g_seen) out.push_back(m.message);
    return out;
  }
  // Counts the top-level windows of the menu class "#32768". Each open level is one window, so the
  // count is 2 while a sub-menu is open.
  static int menuWindows() {
    int n = 0;
    for (HWND h = FindWindowExW(nullptr, nullptr, u"#32768", nullptr); h != nullptr;
         h = FindWindowExW(nullptr, h, u"#32768", nullptr)) {
      ++n;
    }
    return n;
  }
  void press(UINT vk, char16_t ch = 0) {
    // The character goes only with the key-down, as a typed key would give it once.
    driver->key(vk, true, ch);
    driver->key(vk, false);
  }

  static constexpr int kX = 200, kY = 150;
  HeadlessDriver* driver = nullptr;
  HWND owner = nullptr;
  HMENU menu = nullptr;
  HMENU sub = nullptr;
};

TEST_F(MenuTrack, ScriptedChoiceSendsTheMenuMessagesAndPostsTheCommand) {
  // The driver answers with item 3, so the loop ends without input.
  driver->scriptMenuItem(3);
  HWND found = nullptr;
  g_onMessage = [&](UINT m, WPARAM, LPARAM) {
    // Takes only the first WM_INITMENUPOPUP, while the loop is still open.
    if (m == WM_INITMENUPOPUP && found == nullptr) found = FindWindowW(u"#32768", nullptr);
  };
  ASSERT_TRUE(TrackPopupMenu(menu, TPM_RIGHTBUTTON, 10, 10, 0, owner, nullptr));
  EXPECT_NE(found, nullptr) << "the menu window exists when the popup is initialised";
  EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr) << "and is gone afterwards";
  // There are two WM_MENUSELECTs: the highlight of Save, then the close notice checked below.
  const std::vector<UINT> expected = {WM_ENTERMENULOOP, WM_INITMENU,        WM_INITMENUPOPUP, WM_MENUSELECT,
                                      WM_MENUSELECT,    WM_UNINITMENUPOPUP, WM_EXITMENULOOP};
  EXPECT_EQ(kinds(), expected);
  // TRUE marks a loop started by TrackPopupMenu, as opposed to the menu bar's FALSE in the SetMenu
  // test.
  EXPECT_EQ(g_seen[0].wParam, static_cast<WPARAM>(TRUE));
  EXPECT_EQ(g_seen[1].wParam, reinterpret_cast<WPARAM>(menu));
  // The low word is the popup's position, 0 for the top popup; FALSE in the high word says it is
  // not a window menu.
  EXPECT_EQ(g_seen[2].lParam, MAKELPARAM(0, FALSE));
  EXPECT_EQ(LOWORD(g_seen[3].wParam), 3u);
  EXPECT_EQ(g_seen[4].wParam, MAKEWPARAM(0, 0xFFFF));
  EXPECT_EQ(g_seen[4].lParam, 0);
  // The command is posted: it arrives after the return.
  drain();
  ASSERT_EQ(g_seen.size(), expected.size() + 1);
  EXPECT_EQ(g_seen.back().message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(g_seen.back().wParam, MAKEWPARAM(3, 0));

  // A choice inside a sub-menu opens it on the way.
  g_seen.clear();
  driver->scriptMenuItem(11);
  // The answer lies in Sub, so both the top popup and Sub get WM_INITMENUPOPUP, and TPM_RETURNCMD
  // hands back the id itself.
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 11);
  int initPopups = 0;
  for (const Message& m : g_seen) initPopups += m.message == WM_INITMENUPOPUP;
  EXPECT_EQ(initPopups, 2);
  drain();
  for (const Message& m : g_seen) EXPECT_NE(m.message, static_cast<UINT>(WM_COMMAND)) << "TPM_RETURNCMD posts nothing";
}

TEST_F(MenuTrack, CancelNoAnswerAndUnchoosableAnswersChooseNothing) {
  const std::vector<UINT> expected = {WM_ENTERMENULOOP, WM_INITMENU,        WM_INITMENUPOPUP,
                                      WM_MENUSELECT,    WM_UNINITMENUPOPUP, WM_EXITMENULOOP};
  // Without TPM_RETURNCMD the call answers nonzero even on a cancel, so only the messages show
  // that nothing was chosen. The single WM_MENUSELECT is the close notice.
  driver->scriptCancel();
  EXPECT_TRUE(TrackPopupMenu(menu, 0, 10, 10, 0, owner, nullptr));
  EXPECT_EQ(kinds(), expected);
  g_seen.clear();
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 0) << "no answer cancels at once";
  EXPECT_EQ(kinds(), expected);
  g_seen.clear();
  // Any diagnostic written to stderr for the unchoosable answer is captured and dropped.
  testing::internal::CaptureStderr();
  driver->scriptMenuItem(2);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 0) << "a greyed item is never chosen";
  testing::internal::GetCapturedStderr();
  drain();
  for (const Message& m : g_seen) EXPECT_NE(m.message, static_cast<UINT>(WM_COMMAND));
  // TPM_NONOTIFY tells the owner nothing, but the command still comes.
  g_seen.clear();
  driver->scriptMenuItem(1);
  // The call records nothing while tracking, but the drain still delivers the posted WM_COMMAND.
  EXPECT_TRUE(TrackPopupMenu(menu, TPM_NONOTIFY, 10, 10, 0, owner, nullptr));
  EXPECT_TRUE(g_seen.empty());
  drain();
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].message, static_cast<UINT>(WM_COMMAND));
}

TEST_F(MenuTrack, RefusesNestedTrackingForeignOwnersAndBadMenus) {
  DWORD nestedError = 0;
  g_onMessage = [&](UINT m, WPARAM, LPARAM) {
    if (m == WM_INITMENUPOPUP) {
      // Cleared first, so a stale error cannot pass for the refusal.
      SetLastError(0);
      // The nested call is made from inside the running loop, while WM_INITMENUPOPUP is being
      // handled.
      if (!TrackPopupMenu(menu, 0, 0, 0, 0, owner, nullptr)) nestedError = GetLastError();
    }
  };
  driver->scriptCancel();
  TrackPopupMenu(menu, 0, 10, 10, 0, owner, nullptr);
  EXPECT_EQ(nestedError, static_cast<DWORD>(ERROR_POPUP_ALREADY_ACTIVE));
  g_onMessage = nullptr;

  DWORD foreignError = 0;
  // A thread that does not own the owner window is refused; the error is read only after the join.
  std::thread other([&] {
    SetLastError(0);
    if (!TrackPopupMenu(menu, 0, 0, 0, 0, owner, nullptr)) foreignError = GetLastError();
  });
  other.join();
  EXPECT_EQ(foreignError, static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  HMENU dead = CreatePopupMenu();
  DestroyMenu(dead);
  SetLastError(0);
  // A destroyed handle is refused before any loop, so no answer needs to be scripted.
  EXPECT_FALSE(TrackPopupMenu(dead, 0, 0, 0, 0, owner, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
}

TEST_F(MenuTrack, KeysSkipSeparatorsHighlightGreyedItemsAndChoose) {
  // Down from nothing highlights Open. The next Down skips the separator to Greyed, where Enter
  // does nothing. Down again reaches Save, and Enter returns its id 3. The record is therefore 1,
  // 2, 3.
  BOOL chosen = runTracking(TPM_RETURNCMD, {
                                               [&] { press(VK_DOWN); },
                                               [&] { press(VK_DOWN); },
                                               // Enter on the greyed item keeps the menu open.
                                               [&] { press(VK_RETURN); },
                                               [&] { press(VK_DOWN); },
                                               [&] { press(VK_RETURN); },
                                           });
  EXPECT_EQ(chosen, 3);
  EXPECT_EQ(selectedIds(), (std::vector<UINT>{1, 2, 3}));
  // Up from the top wraps to the last entry; Escape at the top level ends without a choice.
  g_seen.clear();
  // With nothing highlighted, Up lands on Sub at position 4, and the top-level Escape returns 0.
  chosen = runTracking(TPM_RETURNCMD, {[&] { press(VK_UP); }, [&] { press(VK_ESCAPE); }});
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(selectedIds(), (std::vector<UINT>{4})) << "a sub-menu's entry reports its position";
}

TEST_F(MenuTrack, MnemonicsChooseOrCycle) {
  HMENU letters = CreatePopupMenu();
  AppendMenuW(letters, MF_STRING, 1, u"&Apple");
  AppendMenuW(letters, MF_STRING, 2, u"&Avocado");
  AppendMenuW(letters, MF_STRING, 3, u"&Banana");
  // runTracking always tracks menu, so the swap makes it use letters. Swapping back after the run
  // leaves TearDown to destroy the original menu.
  std::swap(menu, letters);
  // Two items share 'a', so each press only moves the highlight, first to Apple and then to
  // Avocado. The single 'b' highlights Banana and chooses it at once.
  BOOL chosen = runTracking(TPM_RETURNCMD, {
                                               [&] { press('A', u'a'); },
                                               [&] { press('A', u'a'); },
                                               [&] { press('B', u'b'); },
                                           });
  std::swap(menu, letters);
  DestroyMenu(letters);
  EXPECT_EQ(chosen, 3);
  EXPECT_EQ(selectedIds(), (std::vector<UINT>{1, 2, 3}));
}

TEST_F(MenuTrack, PointerHighlightsAndAReleaseChooses) {
  // Flags 0 make a release choose and post the command instead of returning the id. Nothing is
  // recorded for the separator click, so the ids stay 1, 2, 3.
  BOOL chosen = runTracking(0, {
                                   [&] { driver->moveMouse(rowPoint(0).x, rowPoint(0).y); },
                                   // Clicks on the separator and the greyed item leave the menu open.
                                   [&] { driver->click(rowPoint(1).x, rowPoint(1).y); },
                                   [&] { driver->click(rowPoint(2).x, rowPoint(2).y); },
                                   [&] { EXPECT_EQ(menuWindows(), 1); },
                                   [&] { driver->click(rowPoint(3).x, rowPoint(3).y); },
                               });
  EXPECT_TRUE(chosen);
  EXPECT_EQ(selectedIds(), (std::vector<UINT>{1, 2, 3}));
  drain();
  EXPECT_EQ(g_seen.back().message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(g_seen.back().wParam, MAKEWPARAM(3, 0));
}

// A press on the owner opens the menu over the pointer, on the "Open" row, as a menu too tall
// for the room above and below its title is moved over it; the input that follows the press runs
// in the loop, a step each.
TEST_F(MenuTrack, TheReleaseOfTheOpeningClickChoosesOnlyAfterAMoveOntoAnItem) {
  struct Case {
    const char* name;
    // A quick release is queued behind the press, so the loop started by the press handles it.
    bool quick;  // released before the owner takes the press
    std::vector<std::function<void()>> afterPress;
    int chosen;
  };
  auto moveTo = [&](POINT p) { driver->moveMouse(p.x, p.y); };
  auto release = [&] { driver->releaseButton(WM_LBUTTONUP); };
  const POINT open = rowPoint(0);
  auto shake = [&] { moveTo(POINT{open.x + 1, open.y + 1}); };
  const Case cases[] = {
      // Steps run out into EndMenu once the menu has stayed open.
      {"a quick click", true, {[&] { EXPECT_EQ(menuWindows(), 1); }}, 0},
      {"a slow click", false, {release, [&] { EXPECT_EQ(menuWindows(), 1); }}, 0},
      {"a pixel's shake within the row", false, {shake, release}, 0},
      {"a drag onto another item", false, {[&] { moveTo(rowPoint(3)); }, release}, 3},
      {"a drag away and back", false, {[&] { moveTo(rowPoint(3)); }, [&] { moveTo(open); }, release}, 1},
      // The opening click is over with its release: the next click on the same row chooses.
      {"a second click", true, {[&] { driver->click(open.x, open.y); }}, 1},
  };
  for (const Case& c : cases) {
    // -1 marks "not tracked yet". The guard keeps a later press that reaches the owner from
    // tracking again and overwriting the result.
    BOOL chosen = -1;
    g_onMessage = [&](UINT m, WPARAM, LPARAM) {
      if (m != WM_LBUTTONDOWN || chosen != -1) return;
      // The whole loop runs inside the owner's handling of the press, and so inside the drain
      // below.
      chosen = TrackPopupMenu(menu, TPM_RETURNCMD, kX, kY, 0, owner, nullptr);
      // The step timer sets itself again at each tick: left running, the drain would not end.
      KillTimer(owner, kStepTimer);
    };
    g_steps = c.afterPress;
    g_next = 0;
    // The same preparation as runTracking, because here the call is made from the hook instead.
    driver->scriptRun();
    SetTimer(owner, kStepTimer, kStep, nullptr);
    driver->advanceClock(kStep);
    // The pointer is put on the Open row first, so the press lands on the owner and the menu opens
    // under the pointer.
    moveTo(open);
    driver->pressButton(WM_LBUTTONDOWN);
    if (c.quick) release();
    drain();
    g_onMessage = nullptr;
    EXPECT_EQ(chosen, c.chosen) << c.name;
    EXPECT_EQ(menuWindows(), 0) << c.name;
    // No button stays down into the next case.
    release();
    drain();
  }
}

TEST_F(MenuTrack, SubMenusOpenAfterHoverAndByRightAndLeft) {
  std::vector<int> windows;
  // The hover on Sub alone opens it: not yet after 370 ms and the ticks around it, but after 20 ms
  // more and one empty step the loop has served its delay. Left closes Sub and Right opens it
  // again. Escape inside Sub closes only Sub. Right then opens Sub with Ten highlighted, so Down
  // and Enter choose 11.
  BOOL chosen = runTracking(TPM_RETURNCMD, {
                                               [&] { driver->moveMouse(rowPoint(4).x, rowPoint(4).y); },
                                               [&] { driver->advanceClock(370); },
                                               [&] { windows.push_back(menuWindows()); },
                                               [&] { driver->advanceClock(20); },
                                               [] {},
                                               [&] { windows.push_back(menuWindows()); },
                                               [&] { press(VK_LEFT); },
                                               [&] { windows.push_back(menuWindows()); },
                                               [&] { press(VK_RIGHT); },
                                               [&] { windows.push_back(menuWindows()); },
                                               [&] { press(VK_ESCAPE); },
                                               [&] { windows.push_back(menuWindows()); },
                                               [&] { press(VK_RIGHT); },
                                               [&] { press(VK_DOWN); },
                                               [&] { press(VK_RETURN); },
                                           });
  EXPECT_EQ(chosen, 11);
  EXPECT_EQ(windows, (std::vector<int>{1, 2, 1, 2, 1}));
  int initPopups = 0;
  for (const Message& m : g_seen) {
    if (m.message == WM_INITMENUPOPUP && m.wParam == reinterpret_cast<WPARAM>(sub)) {
      ++initPopups;
      EXPECT_EQ(LOWORD(m.lParam), 4u) << "the sub-menu's position in its parent";
    }
  }
  // Sub is initialised three times: by the hover and by each Right.
  EXPECT_EQ(initPopups, 3);
}

TEST_F(MenuTrack, EndsOnCloseCancelModeEndMenuAndQuit) {
  // Each way is tried in the second step, after a Down. If tracking goes on, the third step
  // reports it and ends the menu, so the loop cannot hang.
  const std::vector<std::function<void()>> ways = {
      [] { SendMessageW(FindWindowW(u"#32768", nullptr), WM_CLOSE, 0, 0); },
      [] { SendMessageW(FindWindowW(u"#32768", nullptr), WM_CANCELMODE, 0, 0); },
      [] { EndMenu(); },
      [this] { press(VK_MENU); },
      [] { PostQuitMessage(7); },
  };
  for (size_t i = 0; i < ways.size(); ++i) {
    g_seen.clear();
    BOOL chosen = runTracking(TPM_RETURNCMD, {[&] { press(VK_DOWN); }, ways[i],
                                              [&] {
                                                ADD_FAILURE() << "still tracking after way " << i;
                                                EndMenu();
                                              }});
    EXPECT_EQ(chosen, 0) << i;
    // Nothing recorded may follow WM_EXITMENULOOP, and the menu window must be gone.
    EXPECT_EQ(g_seen.back().message, static_cast<UINT>(WM_EXITMENULOOP)) << i;
    EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr) << i;
  }
  // The quit message is posted again, so a stopping thread still stops.
  MSG msg;
  bool quit = false;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) quit |= msg.message == WM_QUIT && msg.wParam == 7;
  EXPECT_TRUE(quit);
}

TEST_F(MenuTrack, AMenuDestroyedWhileItOpensEndsTheLoopAtOnce) {
  HMENU doomed = CreatePopupMenu();
  AppendMenuW(doomed, MF_STRING, 1, u"gone");
  std::swap(menu, doomed);
  g_onMessage = [&](UINT m, WPARAM w, LPARAM) {
    // Destroys the menu being opened, from inside its own WM_INITMENUPOPUP.
    if (m == WM_INITMENUPOPUP) DestroyMenu(reinterpret_cast<HMENU>(w));
  };
  BOOL chosen = runTracking(TPM_RETURNCMD, {[] {}});
  // The swap puts the original menu back for TearDown; the destroyed handle is not destroyed
  // again.
  std::swap(menu, doomed);
  EXPECT_EQ(chosen, 0);
  // No step ran, so the loop ended before its first wait.
  EXPECT_EQ(g_next, 0u) << "the loop waited for input with nothing to show";
  EXPECT_EQ(g_seen.back().message, static_cast<UINT>(WM_EXITMENULOOP));
}

TEST_F(MenuTrack, APressOutsideEndsTheMenuAndReachesTheWindowThere) {
  // The second window spans x 900 to 1100 and y 100 to 300, far from the menu at (200, 150).
  HWND other = CreateWindowExW(0, u"MenuOwner", u"other", WS_POPUP | WS_VISIBLE, 900, 100, 200, 200, owner, nullptr,
                               nullptr, nullptr);
  drain();
  g_seen.clear();
  bool clicked = false;
  BOOL chosen = runTracking(TPM_RETURNCMD, {[&] { driver->click(950, 150); }});
  // The hook is set only after the return, so clicked counts just the press that the drain
  // delivers after the loop.
  g_onMessage = [&](UINT m, WPARAM, LPARAM) { clicked |= m == WM_LBUTTONDOWN; };
  EXPECT_EQ(chosen, 0);
  drain();
  EXPECT_TRUE(clicked) << "the press stays in the queue for the window under the pointer";
  DestroyWindow(other);
}

TEST_F(MenuTrack, OwnerTimersAndOtherThreadsSendsRunWhileTracking) {
  int ticks = 0;
  // Atomic, since the sender thread writes it and the steps on this thread read it.
  std::atomic<LRESULT> answered{0};
  // Counts ticks of the owner's own timer 5, set to every 10 ms.
  g_onMessage = [&](UINT m, WPARAM w, LPARAM) { ticks += m == WM_TIMER && w == 5; };
  SetTimer(owner, 5, 10, nullptr);
  std::thread sender;
  // The first two steps move the clock on by 10 ms each on top of the step advances, so timer 5
  // falls due during the loop. The third step starts a send from another thread; the owner's title
  // "owner" has 5 characters.
  BOOL chosen = runTracking(
      TPM_RETURNCMD, {
                         [&] { driver->advanceClock(10); },
                         [&] { driver->advanceClock(10); },
                         [&] { sender = std::thread([&] { answered = SendMessageW(owner, WM_GETTEXTLENGTH, 0, 0); }); },
                         // Waits, tick by tick, until the loop has answered.
                         [&] {
                           // Lowering g_next repeats this step on the next tick until the loop has
                           // served the send.
                           if (answered == 0) --g_next;
                         },
                         [] { EndMenu(); },
                     });
  // The send has been answered before EndMenu, so the join cannot block.
  sender.join();
  KillTimer(owner, 5);
  EXPECT_EQ(chosen, 0);
  EXPECT_GE(ticks, 2);
  EXPECT_EQ(answered, 5) << "the owner answered a send from another thread";
}

TEST_F(MenuTrack, OwnerDrawnItemsAreMeasuredOnceAndDrawnByTheOwner) {
  // An owner-drawn item with id 40 is appended at position 5. Its data value is passed through
  // untouched.
  AppendMenuW(menu, MF_OWNERDRAW, 40, reinterpret_cast<LPCWSTR>(0x77));
  for (int round = 0; round < 2; ++round) {
    // Two separate loops run. g_seen is kept across them, so the counts below cover both: one
    // measure for the two openings, and at least one draw each.
    runTracking(0, {[] { EndMenu(); }});
  }
  int measures = 0, draws = 0;
  for (const Message& m : g_seen) {
    measures += m.message == WM_MEASUREITEM;
    draws += m.message == WM_DRAWITEM;
  }
  EXPECT_EQ(measures, 1);
  EXPECT_GE(draws, 2);
}

TEST_F(MenuTrack, PlacementFlipsAtTheWorkAreaEdges) {
  // The primary monitor's work area bounds the placement and gives the first case its corner.
  MONITORINFO mi{sizeof mi, {}, {}, 0};
  GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
  const RECT work = mi.rcWork;
  struct Case {
    POINT at;
    UINT flags;
    bool rightAtPoint, bottomAtPoint;
  };
  // The first case opens near the bottom-right corner with the default alignment, so the menu
  // flips to end at the point. The second case asks to end at (5, 5), has no room, and so starts
  // there. The third has room and ends at (300, 300) as asked.
  const Case cases[] = {
      {{work.right - 5, work.bottom - 5}, 0, true, true},
      {{5, 5}, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, false, false},
      {{300, 300}, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, true, true},
  };
  for (const Case& c : cases) {
    RECT r{};
    // The single step reads the open menu window's rectangle before the fallback EndMenu.
    g_steps = {[&] { GetWindowRect(FindWindowW(u"#32768", nullptr), &r); }};
    g_next = 0;
    driver->scriptRun();
    SetTimer(owner, kStepTimer, kStep, nullptr);
    driver->advanceClock(kStep);
    TrackPopupMenu(menu, c.flags, c.at.x, c.at.y, 0, owner, nullptr);
    KillTimer(owner, kStepTimer);
    // If the window was never found, r stays all zeros, and this width check fails first.
    EXPECT_GT(r.right - r.left, 40);
    EXPECT_EQ(c.rightAtPoint ? r.right : r.left, c.at.x) << c.at.x;
    EXPECT_EQ(c.bottomAtPoint ? r.bottom : r.top, c.at.y) << c.at.y;
    EXPECT_LE(r.bottom, work.bottom);
  }
}

TEST_F(MenuTrack, SetMenuBandLeavesTheClientAreaAndOpensOnAClick) {
  HWND frame = CreateWindowExW(0, u"MenuOwner", u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, nullptr,
                               nullptr, nullptr, nullptr);
  drain();
  RECT before;
  GetClientRect(frame, &before);
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, 500, u"E&xit");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
  ASSERT_TRUE(SetMenu(frame, bar));
  EXPECT_EQ(GetMenu(frame), bar);
  RECT after;
  GetClientRect(frame, &after);
  // The bar takes one menu height off the client area's bottom in client coordinates.
  EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
  POINT client{0, 0};
  ClientToScreen(frame, &client);
  // The point is 10 px in from the client's left and half a bar height above it, which puts it on
  // the File title in the bar.
  POINT onFile{client.x + 10, client.y - GetSystemMetrics(SM_CYMENU) / 2};
  EXPECT_EQ(SendMessageW(frame, WM_NCHITTEST, 0, MAKELPARAM(onFile.x, onFile.y)), HTMENU);
  g_seen.clear();
  // The answer is given before the click, so the bar's loop opens and ends without input. The
  // drain then delivers the posted WM_COMMAND.
  driver->scriptMenuItem(500);
  driver->click(onFile.x, onFile.y);
  drain();
  ASSERT_FALSE(g_seen.empty());
  EXPECT_EQ(g_seen.front().message, static_cast<UINT>(WM_ENTERMENULOOP));
  EXPECT_EQ(g_seen.front().wParam, static_cast<WPARAM>(FALSE)) << "a bar's loop is no popup's";
  EXPECT_EQ(g_seen.back().message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(g_seen.back().wParam, MAKEWPARAM(500, 0));
  // The menu is detached before it is destroyed, so the frame holds no destroyed handle.
  SetMenu(frame, nullptr);
  DestroyMenu(bar);
  DestroyWindow(frame);
}

// The picture of the open menu window, and a check of its hash that writes the PNG on a mismatch.
winapi::PixelBuffer pictureOfMenu() {
  winapi::PixelBuffer picture;
  // With no menu window, looksLike takes the picture's zero width as the failure.
  HeadlessDriver::current()->capture(FindWindowW(u"#32768", nullptr), &picture);
  return picture;
}

::testing::AssertionResult looksLike(const winapi::PixelBuffer& p, uint64_t expected, const std::string& name) {
  // An empty picture is reported by name instead of being hashed.
  if (p.width == 0) return ::testing::AssertionFailure() << "no menu window to capture for " << name;
  return matchesGolden(pixelHash(p.row0, p.stride, p.width, p.height), expected, name, [&](const std::string& file) {
    return HeadlessDriver::savePng(p.row0, p.width, p.height, false, file.c_str());
  });
}

TEST_F(MenuTrack, ClassicLookOfEveryKindOfItem) {
  // The pictures hold text: they are only comparable with the face every test machine maps.
  HDC screen = GetDC(nullptr);
  // Asks which face the request maps to on this machine. The pictures depend on that face, so a
  // different mapping stops the test before any hash is compared.
  HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg 2");
  HGDIOBJ old = SelectObject(screen, font);
  char16_t face[64] = {};
  GetTextFaceW(screen, 64, face);
  SelectObject(screen, old);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  ASSERT_EQ(std::u16string(face), u"Liberation Sans");

  // Open is checked, Greyed mark (position 5) is checked and greyed, and Radio (position 6) gets
  // the radio mark as the only item in its range. The owner-drawn item goes at position 7.
  CheckMenuItem(menu, 1, MF_BYCOMMAND | MF_CHECKED);
  AppendMenuW(menu, MF_STRING | MF_CHECKED | MF_GRAYED, 5, u"Greyed &mark");
  AppendMenuW(menu, MF_STRING, 6, u"&Radio");
  CheckMenuRadioItem(menu, 6, 6, 6, MF_BYPOSITION);
  AppendMenuW(menu, MF_OWNERDRAW, 7, reinterpret_cast<LPCWSTR>(0x77));
  g_onMessage = [](UINT m, WPARAM, LPARAM l) {
    if (m != WM_DRAWITEM) return;
    auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(l);
    // Red while highlighted and blue otherwise, inset 4 px, so the two pictures show the item's
    // state.
    HBRUSH brush = CreateSolidBrush((di->itemState & ODS_SELECTED) ? RGB(200, 0, 0) : RGB(0, 0, 200));
    RECT r = di->rcItem;
    InflateRect(&r, -4, -4);
    FillRect(di->hDC, &r, brush);
    DeleteObject(brush);
  };
  winapi::PixelBuffer plain, keyed;
  runTracking(0, {
                     [&] { plain = pictureOfMenu(); },
                     // Keys show the mnemonics; Down twice lands on the greyed item, highlighted.
                     [&] { press(VK_DOWN); },
                     [&] { press(VK_DOWN); },
                     [&] { keyed = pictureOfMenu(); },
                     [] { EndMenu(); },
                 });
  // The constants are the golden hashes of the two pictures. On a mismatch matchesGolden is given
  // the PNG writer for the picture.
  EXPECT_TRUE(looksLike(plain, 0xc44db57a357ed833ull, "menu_plain"));
  EXPECT_TRUE(looksLike(keyed, 0x165f6e8506fd0738ull, "menu_keys"));
}

}  // namespace
