// The plain "ListBox" through the headless driver: LB_FINDSTRING and LB_FINDSTRINGEXACT, type-ahead
// by letters, extended selection by Shift and Ctrl with clicks and arrow keys, rows as high as the
// lines of the list's font, and a list refilled with its redrawing off that shows the scroll bar
// its rows need once redrawing is on again.
#include <windows.h>

#include <gtest/gtest.h>

#include "winapi/drivers/headless/HeadlessDriver.h"
#include "winapi/testsupport/Recorder.h"
#include "winapi/testsupport/Shapes.h"

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kListId = 1120;
std::vector<int> g_notifications;  // LBN_* codes in order

LRESULT CALLBACK parentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kListId) {
    g_notifications.push_back(HIWORD(wParam));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

winapi::HeadlessDriver& headless() { return *winapi::HeadlessDriver::current(); }

class ListBox : public ::testing::Test {
 protected:
  void SetUp() override {
    g_notifications.clear();
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = parentProc;
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      wc.lpszClassName = u"ListBoxTestParent";
      RegisterClassExW(&wc);
      registered = true;
    }
    top = CreateWindowExW(0, u"ListBoxTestParent", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                          nullptr, nullptr, nullptr);
    pump();
  }
  void TearDown() override {
    DestroyWindow(top);
    headless().runClock();
  }

  HWND make(DWORD style, std::initializer_list<const char16_t*> rows, int x = 10) {
    HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | style, x, 10, 150,
                                200, top, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), nullptr, nullptr);
    for (const char16_t* row : rows) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    pump();
    return list;
  }
  static LRESULT find(HWND list, int after, const char16_t* text, bool exact = false) {
    return SendMessageW(list, exact ? LB_FINDSTRINGEXACT : LB_FINDSTRING, static_cast<WPARAM>(after),
                        reinterpret_cast<LPARAM>(text));
  }
  static void clickRow(HWND list, int row) {
    RECT r{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    POINT p{r.left + 5, (r.top + r.bottom) / 2};
    ClientToScreen(list, &p);
    headless().click(p.x, p.y);
    pump();
  }
  static void key(UINT vk) {
    headless().key(vk, true);
    headless().key(vk, false);
    pump();
  }
  static void typeLetter(char16_t c) {
    headless().type(std::u16string(1, c));
    pump();
  }
  static LRESULT current(HWND list) { return SendMessageW(list, LB_GETCURSEL, 0, 0); }
  static std::vector<int> selection(HWND list) {
    std::vector<int> rows(32);
    LRESULT n = SendMessageW(list, LB_GETSELITEMS, rows.size(), reinterpret_cast<LPARAM>(rows.data()));
    rows.resize(static_cast<size_t>(n < 0 ? 0 : n));
    return rows;
  }
  HWND top = nullptr;
};

TEST_F(ListBox, FindStringMatchesAPrefixIgnoringCaseFromAfterTheStartRoundToIt) {
  HWND list = make(0, {u"apple", u"Banana", u"apricot", u"cherry", u"APPLE", u"\u00c9lan"});
  EXPECT_EQ(find(list, -1, u"ap"), 0);
  EXPECT_EQ(find(list, 0, u"ap"), 2) << "the search begins after the start row";
  EXPECT_EQ(find(list, 2, u"AP"), 4);
  EXPECT_EQ(find(list, 4, u"ap"), 0) << "past the last row it goes on from the top";
  EXPECT_EQ(find(list, 3, u"b"), 1);
  EXPECT_EQ(find(list, 1, u"banana"), 1) << "the start row itself comes last";
  EXPECT_EQ(find(list, 2, u""), 3) << "the empty text begins every row";
  EXPECT_EQ(find(list, 99, u"cherry"), 3) << "a start past the end searches the whole list";
  EXPECT_EQ(find(list, -1, u"\u00e9L"), 5) << "letters beyond A-Z ignore case too";
  EXPECT_EQ(find(list, -1, u"kiwi"), LB_ERR);
  EXPECT_EQ(find(list, -1, u"applesauce"), LB_ERR);

  EXPECT_EQ(find(list, -1, u"apple", true), 0);
  EXPECT_EQ(find(list, 0, u"apple", true), 4);
  EXPECT_EQ(find(list, 4, u"Apple", true), 0);
  EXPECT_EQ(find(list, -1, u"app", true), LB_ERR) << "an exact search takes no prefix";
  EXPECT_EQ(find(list, -1, u"CHERRY", true), 3);
  EXPECT_EQ(find(list, -1, u"\u00c9LAN", true), 5);

  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(find(list, -1, u""), LB_ERR) << "an empty list holds nothing";

  // Without strings the rows' item data are compared with the value, in both messages.
  HWND data = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, 200, 10, 100, 100, top,
                              nullptr, nullptr, nullptr);
  for (LPARAM value : {7, 9, 7}) SendMessageW(data, LB_ADDSTRING, 0, value);
  EXPECT_EQ(SendMessageW(data, LB_FINDSTRING, static_cast<WPARAM>(-1), 9), 1);
  EXPECT_EQ(SendMessageW(data, LB_FINDSTRING, 0, 7), 2);
  EXPECT_EQ(SendMessageW(data, LB_FINDSTRINGEXACT, 2, 7), 0);
  EXPECT_EQ(SendMessageW(data, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), 8), LB_ERR);
}

TEST_F(ListBox, LettersSelectTheNextRowBeginningWithWhatWasTyped) {
  // The clock stands still, so the letters come at once unless the test moves it.
  headless().setClock(1000000);
  HWND list = make(0, {u"alpha", u"beta", u"bravo", u"charlie", u"Bob", u"delta"});
  clickRow(list, 0);
  ASSERT_EQ(GetFocus(), list);
  ASSERT_EQ(current(list), 0);
  g_notifications.clear();

  typeLetter(u'b');
  EXPECT_EQ(current(list), 1) << "a first letter moves on from the selected row";
  typeLetter(u'r');
  EXPECT_EQ(current(list), 2) << "\"br\"";
  typeLetter(u'a');
  EXPECT_EQ(current(list), 2) << "a longer prefix may stay on the selected row";
  typeLetter(u'x');
  EXPECT_EQ(current(list), 2) << "no row begins with \"brax\"";
  EXPECT_EQ(g_notifications, (std::vector<int>{LBN_SELCHANGE, LBN_SELCHANGE})) << "only changes are told";

  // After a pause of more than a second the letters start a new prefix; one letter again and
  // again steps through the rows that begin with it.
  headless().advanceClock(1000);
  typeLetter(u'B');
  EXPECT_EQ(current(list), 2) << "a second apart still adds to \"brax\"";
  headless().advanceClock(1001);
  typeLetter(u'B');
  EXPECT_EQ(current(list), 4);
  typeLetter(u'b');
  EXPECT_EQ(current(list), 1) << "round from the last row";
  typeLetter(u'b');
  EXPECT_EQ(current(list), 2);

  // Control characters and the space are no row's first letter.
  g_notifications.clear();
  for (WPARAM c : {WPARAM{1}, WPARAM{u' '}, WPARAM{u'\r'}}) SendMessageW(list, WM_CHAR, c, 0);
  EXPECT_EQ(current(list), 2);
  EXPECT_TRUE(g_notifications.empty());

  // In an extended list the row found is selected alone, whatever modifier typed the letter.
  HWND extended = make(LBS_EXTENDEDSEL, {u"one", u"two", u"three", u"four"});
  SendMessageW(extended, LB_SELITEMRANGEEX, 0, 1);
  SendMessageW(extended, WM_CHAR, u'T', 0);
  EXPECT_EQ(selection(extended), (std::vector<int>{1}));
  EXPECT_EQ(SendMessageW(extended, LB_GETCARETINDEX, 0, 0), 1);
  EXPECT_EQ(SendMessageW(extended, LB_GETANCHORINDEX, 0, 0), 1);
}

TEST_F(ListBox, ExtendedSelectionFollowsShiftAndCtrlWithClicksAndArrows) {
  HWND list = make(LBS_EXTENDEDSEL, {u"r0", u"r1", u"r2", u"r3", u"r4", u"r5", u"r6", u"r7"});
  struct Step {
    const char* what;
    bool shift;
    bool control;
    int clickRow;  // -1: press `vk`
    UINT vk;
    std::vector<int> selected;
    int caret;
    int anchor;
  };
  // clang-format off
  const Step steps[] = {
      {"click 2",             false, false,  2, 0,       {2},                   2, 2},
      {"Shift+click 5",       true,  false,  5, 0,       {2, 3, 4, 5},          5, 2},
      {"Ctrl+click 7",        false, true,   7, 0,       {2, 3, 4, 5, 7},       7, 7},
      {"Ctrl+click 3",        false, true,   3, 0,       {2, 4, 5, 7},          3, 3},
      {"Shift+Ctrl+click 1",  true,  true,   1, 0,       {1, 2, 3, 4, 5, 7},    1, 3},
      {"Down",                false, false, -1, VK_DOWN, {2},                   2, 2},
      {"Shift+Down",          true,  false, -1, VK_DOWN, {2, 3},                3, 2},
      {"Shift+Down",          true,  false, -1, VK_DOWN, {2, 3, 4},             4, 2},
      {"Shift+Up",            true,  false, -1, VK_UP,   {2, 3},                3, 2},
      {"Ctrl+Down",           false, true,  -1, VK_DOWN, {2, 3},                4, 2},
      {"Ctrl+Down",           false, true,  -1, VK_DOWN, {2, 3},                5, 2},
      {"Shift+Ctrl+End",      true,  true,  -1, VK_END,  {2, 3, 4, 5, 6, 7},    7, 2},
      {"Home",                false, false, -1, VK_HOME, {0},                   0, 0},
  };
  // clang-format on
  for (const Step& step : steps) {
    if (step.shift) headless().key(VK_SHIFT, true);
    if (step.control) headless().key(VK_CONTROL, true);
    if (step.clickRow >= 0) {
      clickRow(list, step.clickRow);
    } else {
      key(step.vk);  // handled before the modifiers are let go
    }
    if (step.control) headless().key(VK_CONTROL, false);
    if (step.shift) headless().key(VK_SHIFT, false);
    pump();
    EXPECT_EQ(selection(list), step.selected) << step.what;
    EXPECT_EQ(SendMessageW(list, LB_GETCARETINDEX, 0, 0), step.caret) << step.what;
    EXPECT_EQ(SendMessageW(list, LB_GETANCHORINDEX, 0, 0), step.anchor) << step.what;
  }
}

TEST_F(ListBox, RowsAreAsHighAsTheLinesOfTheFontItIsGiven) {
  HWND list = make(0, {u"Agy one", u"Agy two", u"Agy three", u"Agy four", u"Agy five"});
  HFONT font = CreateFontW(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg 2");
  SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(list, dc);

  // A click in the middle of the second line of the font's text picks the second row.
  POINT p{20, tm.tmHeight + tm.tmHeight / 2};
  ClientToScreen(list, &p);
  headless().click(p.x, p.y);
  pump();
  EXPECT_EQ(current(list), 1);
  // The selected row is painted as high as a line, its text's ink inside it.
  using namespace winapi::testsupport;
  winapi::PixelBuffer surface;
  ASSERT_TRUE(headless().capture(top, &surface));
  RECT frame{}, client{};
  GetWindowRect(top, &frame);
  GetClientRect(list, &client);
  MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&client), 2);
  OffsetRect(&client, -frame.left, -frame.top);
  const Picture picture = pictureOf(surface);
  const COLORREF c = GetSysColor(COLOR_HIGHLIGHT);
  const uint32_t highlight = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  const RECT row = boundsIn(picture, client, [highlight](uint32_t rgb) { return rgb == highlight; });
  EXPECT_EQ(row.bottom - row.top, tm.tmHeight);
  EXPECT_EQ(row.top - client.top, tm.tmHeight);
  DestroyWindow(list);
  DeleteObject(font);
}

// Counts of the messages a list receives, by message, and the list's own procedure.
std::map<UINT, int> g_received;
WNDPROC g_listProc = nullptr;

LRESULT CALLBACK countingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ++g_received[message];
  return CallWindowProcW(g_listProc, hwnd, message, wParam, lParam);
}

// Adds `count` rows to a list.
void fill(HWND list, int count) {
  for (int i = 0; i < count; ++i) {
    const std::u16string row = u"row " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
}

// Fills a list anew with `count` rows as the common dialogs do: with its redrawing off meanwhile.
void refill(HWND list, int count) {
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  fill(list, count);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

// The pixels of a list's whole window, its frame included, as its top-level surface holds them.
lumetra::testlib::Picture shown(HWND top, HWND list) {
  winapi::PixelBuffer surface;
  if (!headless().capture(top, &surface)) return {};
  RECT frame{}, r{};
  GetWindowRect(top, &frame);
  GetWindowRect(list, &r);
  OffsetRect(&r, -frame.left, -frame.top);
  return winapi::testsupport::pictureOf(surface, r);
}

bool hasBar(HWND list) { return (GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL) != 0; }

TEST_F(ListBox, RefilledWithRedrawingOffItShowsTheScrollBarItsRowsNeedOnceRedrawingIsOn) {
  using winapi::testsupport::rgbAt;
  // A list refilled by the user's move from a folder of three files to one of sixty.
  HWND list = make(0, {});
  fill(list, 3);
  pump();
  ASSERT_FALSE(hasBar(list));
  const int barX = 150 - GetSystemMetrics(SM_CXVSCROLL) / 2 - 1;
  // The bar's arrow buttons are of the button face's colour, which no row of a list holds.
  const COLORREF c = GetSysColor(COLOR_BTNFACE);
  const uint32_t face = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  ASSERT_NE(rgbAt(shown(top, list), barX, 3), face);

  refill(list, 60);
  pump();
  EXPECT_TRUE(hasBar(list));
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
  EXPECT_EQ(info.nMax, 59);
  EXPECT_EQ(static_cast<LRESULT>(info.nPage), 200 / SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  const lumetra::testlib::Picture refilled = shown(top, list);
  EXPECT_EQ(rgbAt(refilled, barX, 3), face) << "the bar's up arrow is drawn";
  // It looks as a list filled with its redrawing on, bar and rows.
  HWND reference = make(0, {}, 170);
  fill(reference, 60);
  pump();
  EXPECT_TRUE(refilled.pixels == shown(top, reference).pixels);

  // And back, in the list whose bar was drawn as it was filled: the bar goes, and the rows take
  // its room.
  refill(reference, 3);
  pump();
  EXPECT_FALSE(hasBar(reference));
  RECT client{};
  GetClientRect(reference, &client);
  EXPECT_EQ(client.right, 150);
  DestroyWindow(list);
  list = make(0, {});
  fill(list, 3);
  pump();
  EXPECT_TRUE(shown(top, reference).pixels == shown(top, list).pixels) << "no bar is left where the rows are";
}

TEST_F(ListBox, ARefillWithRedrawingOffPaintsTheListOnceWhateverItsOwnerAlsoInvalidates) {
  HWND list = make(0, {});
  refill(list, 60);
  pump();
  g_listProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&countingProc)));
  // Each refill as the dialogs do it, with their own invalidation of the rows after it: a list
  // whose bar stays (its thumb shrinks), one whose bar goes, one whose bar comes. Without its bar
  // the borderless list has no frame to paint.
  const struct {
    int rows;
    int framePaints;
  } refills[] = {{70, 1}, {3, 0}, {60, 1}};
  for (const auto& r : refills) {
    g_received.clear();
    refill(list, r.rows);
    InvalidateRect(list, nullptr, TRUE);
    pump();
    EXPECT_EQ(g_received[WM_PAINT], 1) << r.rows << " rows";
    EXPECT_EQ(g_received[WM_NCPAINT], r.framePaints) << r.rows << " rows";
  }
  // Redrawing switched on when it was never off repaints nothing.
  g_received.clear();
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  pump();
  EXPECT_EQ(g_received[WM_PAINT], 0);
  EXPECT_EQ(g_received[WM_NCPAINT], 0);
  SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_listProc));
}

}  // namespace
