// The layer's DPI and the small parts of its controls on a screen large enough for 192 DPI: the
// metrics of scroll bars, check marks and menus, the check box's square and the radio button's
// ring, the combo box's arrow, a list's scroll bar and the menus' marks and rows, drawn and hit at
// twice their size at 96 DPI; the window frame's metrics stay those of 96 DPI. Message boxes
// measured on screens of scales 1, 2 and 4: their text, icon, margins, buttons and size follow
// the scale, and a text longer than the screen still fits its work area.
// The DPI is taken from the primary screen once, at the first question, so every case sets its
// screen before it asks anything; CTest runs every case in a process of its own.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include "winapi/drivers/headless/HeadlessDriver.h"
#include "winapi/testsupport/AtScale.h"
#include "winapi/testsupport/PaintCheck.h"
#include "winapi/testsupport/Recorder.h"
#include "winapi/testsupport/Shapes.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using winapi::HeadlessDriver;
using namespace winapi::testsupport;

HeadlessDriver& headless() { return *HeadlessDriver::current(); }

const winapi::Monitor kFullHd{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, true};
const winapi::Monitor kFourK{RECT{0, 0, 3840, 2160}, RECT{0, 0, 3840, 2080}, true};

struct Metric {
  const char* name;
  int index;
  int atScaleOne;  // at 96 DPI, the classic look's value
};

// The parts that grow with the DPI.
const Metric kScaled[] = {
    {"SM_CXVSCROLL", SM_CXVSCROLL, 17},     {"SM_CYVSCROLL", SM_CYVSCROLL, 17},     {"SM_CXHSCROLL", SM_CXHSCROLL, 17},
    {"SM_CYHSCROLL", SM_CYHSCROLL, 17},     {"SM_CYVTHUMB", SM_CYVTHUMB, 17},       {"SM_CXHTHUMB", SM_CXHTHUMB, 17},
    {"SM_CXMENUCHECK", SM_CXMENUCHECK, 13}, {"SM_CYMENUCHECK", SM_CYMENUCHECK, 13}, {"SM_CYMENU", SM_CYMENU, 20},
};
// The window manager's frame, which the layer only stands in for: it keeps its own scale.
const Metric kFrame[] = {
    {"SM_CYCAPTION", SM_CYCAPTION, 23}, {"SM_CXSIZE", SM_CXSIZE, 22}, {"SM_CXFRAME", SM_CXFRAME, 4},
    {"SM_CXBORDER", SM_CXBORDER, 1},    {"SM_CXEDGE", SM_CXEDGE, 2},
};

int screenDpi(int index) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, index);
  ReleaseDC(nullptr, screen);
  return dpi;
}

TEST(DisplayScale, AFullHdScreenHas96DpiAndTheClassicMetrics) {
  headless().setMonitors({kFullHd});
  EXPECT_EQ(screenDpi(LOGPIXELSX), 96);
  EXPECT_EQ(screenDpi(LOGPIXELSY), 96);
  for (const Metric& m : kScaled) EXPECT_EQ(GetSystemMetrics(m.index), m.atScaleOne) << m.name;
  for (const Metric& m : kFrame) EXPECT_EQ(GetSystemMetrics(m.index), m.atScaleOne) << m.name;
}

TEST(DisplayScale, A4kScreenHas192DpiAndTwiceTheSmallPartsButKeepsTheFrame) {
  headless().setMonitors({kFourK});
  EXPECT_EQ(screenDpi(LOGPIXELSX), 192);
  EXPECT_EQ(screenDpi(LOGPIXELSY), 192);
  for (const Metric& m : kScaled) EXPECT_EQ(GetSystemMetrics(m.index), 2 * m.atScaleOne) << m.name;
  for (const Metric& m : kFrame) EXPECT_EQ(GetSystemMetrics(m.index), m.atScaleOne) << m.name;
  // Taken once: a screen changed later leaves the process at the DPI it started with.
  headless().setMonitors({kFullHd});
  EXPECT_EQ(screenDpi(LOGPIXELSX), 192);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 34);
}

// The one black shape within `area`; an empty one where there is none or more than one.
Shape onlyBlackShape(const Picture& picture, const RECT& area) {
  const std::vector<Shape> shapes = shapesIn(picture, area, isBlack);
  return shapes.size() == 1 ? shapes.front() : Shape{};
}

::testing::AssertionResult isSize(SIZE actual, int cx, int cy) {
  if (actual.cx == cx && actual.cy == cy) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual.cx << " x " << actual.cy << ", expected " << cx << " x " << cy;
}

class AtScaleTwo : public ::testing::Test {
 protected:
  // The screen is set before anything asks for the DPI, and set back for a case after this one
  // (which keeps the DPI of the first, as every process does).
  void SetUp() override {
    headless().setMonitors({kFourK});
    registerRecordingClass();
    top = CreateWindowExW(0, u"Recording", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600, 500, nullptr, nullptr,
                          nullptr, nullptr);
    pump();
  }
  void TearDown() override {
    headless().setMonitors({kFullHd});
    DestroyWindow(top);
    headless().runClock();
  }
  // The control's client area painted through WM_PRINTCLIENT onto green.
  static Picture paint(HWND control, int width, int height) {
    Canvas canvas(width, height);
    canvas.fill(0xFF00FF00u);
    SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
    return pictureOf(canvas);
  }
  // What the screen shows of a child window (for controls that paint only through WM_PAINT).
  Picture shown(HWND child) const {
    pump();
    winapi::PixelBuffer surface;
    headless().capture(top, &surface);
    RECT frame{}, own{};
    GetWindowRect(top, &frame);
    GetWindowRect(child, &own);
    OffsetRect(&own, -frame.left, -frame.top);
    return pictureOf(surface, own);
  }
  HWND top = nullptr;
};

TEST_F(AtScaleTwo, CheckBoxesAndRadioButtonsDrawTheirSquareRingAndMarksTwiceAsLarge) {
  HWND check = CreateWindowExW(0, u"Button", u"Keep on Top", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 200, 40,
                               top, nullptr, nullptr, nullptr);
  SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
  Picture picture = paint(check, 200, 40);
  const uint32_t face = rgbAt(picture, 199, 0);
  auto notFace = [face](uint32_t p) { return p != face; };
  // At 96 DPI the square is 13 pixels with a 7 x 7 tick, and the text starts 4 pixels after it
  // (its first ink a pixel or two later).
  const Shape square = shapeAt(picture, wholeOf(picture), POINT{0, 20}, notFace);
  EXPECT_TRUE(isSize(square.size(), 26, 26)) << "the square";
  EXPECT_EQ(square.box.top, (40 - 26) / 2) << "the square stands in the middle";
  EXPECT_TRUE(isSize(onlyBlackShape(picture, RECT{0, 0, 26, 40}).size(), 14, 14)) << "the tick";
  const LONG textInk = boundsIn(picture, RECT{26, 0, 200, 40}, notFace).left;
  EXPECT_GE(textInk, 34) << "the text starts 8 pixels after the square";
  EXPECT_LT(textInk, 34 + 3);
  // The ideal size makes room for all of it.
  SIZE ideal{};
  ASSERT_TRUE(SendMessageW(check, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
  HDC dc = GetDC(check);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE text{};
  GetTextExtentPoint32W(dc, u"Keep on Top", 11, &text);
  SelectObject(dc, old);
  ReleaseDC(check, dc);
  EXPECT_EQ(ideal.cx, text.cx + 34);
  EXPECT_EQ(ideal.cy, std::max<LONG>(26, text.cy));

  HWND radio = CreateWindowExW(0, u"Button", u"Pitch", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 60, 200, 40, top,
                               nullptr, nullptr, nullptr);
  SendMessageW(radio, BM_SETCHECK, BST_CHECKED, 0);
  picture = paint(radio, 200, 40);
  // At 96 DPI the ring's cell is 12 pixels and the dot 4.
  EXPECT_TRUE(isSize(shapeAt(picture, wholeOf(picture), POINT{10, 20}, notFace).size(), 24, 24)) << "the ring";
  EXPECT_TRUE(isSize(onlyBlackShape(picture, RECT{0, 0, 26, 40}).size(), 8, 8)) << "the dot";
}

TEST_F(AtScaleTwo, TheComboBoxsArrowAndAListsScrollBarAreTwiceAsLargeAndTakeClicksThere) {
  HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 10, 10, 200,
                               40, top, nullptr, nullptr, nullptr);
  // At 96 DPI the drop button is 17 pixels wide with a 7 x 4 arrow.
  const Picture face = shown(combo);
  ASSERT_EQ(face.width, 200);
  const Shape arrow = onlyBlackShape(face, RECT{100, 0, 200, face.height});
  EXPECT_TRUE(isSize(arrow.size(), 14, 8)) << "the arrow";
  EXPECT_NEAR((arrow.box.left + arrow.box.right) / 2.0, 200 - 2 - 34 / 2.0, 1.0)
      << "in the middle of a 34-pixel button";

  HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 100, 200, 200, top, nullptr,
                              nullptr, nullptr);
  for (int i = 0; i < 40; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"row"));
  pump();
  RECT window{}, client{};
  GetWindowRect(list, &window);
  GetClientRect(list, &client);
  EXPECT_EQ(client.right, 200 - 34) << "the bar takes 34 pixels of the list";
  // 25 pixels in from the list's corner is the down arrow at 192 DPI; at 96 it is a row.
  headless().click(window.right - 1 - 25, window.bottom - 1 - 25);
  pump();
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 1) << "the down arrow scrolls a row";
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR) << "no row was hit";
}

// The steps a test runs inside the menu loop, one per tick of a timer of the menu's owner.
std::vector<std::function<void()>> g_steps;
size_t g_next = 0;

void CALLBACK stepTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (g_next < g_steps.size()) {
    g_steps[g_next++]();
  } else {
    EndMenu();  // whatever a step forgot to end, no test hangs on a menu
  }
  headless().advanceClock(10);
}

TEST_F(AtScaleTwo, MenusTakeTheirTextMarksAndRowsAtTheScale) {
  SetActiveWindow(top);
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING | MF_CHECKED, 1, u"Keep on Top");
  AppendMenuW(menu, MF_STRING, 2, u"English");
  CheckMenuRadioItem(menu, 1, 1, 1, MF_BYPOSITION);
  AppendMenuW(menu, MF_STRING, 3, u"Third");
  HMENU sub = CreatePopupMenu();
  AppendMenuW(sub, MF_STRING, 10, u"Ten");
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"More");

  // The classic menu font is 8 points: 21 pixels at 192 DPI; a row is its height and 12.
  HDC screen = GetDC(nullptr);
  HFONT font = CreateFontW(-21, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg 2");
  HGDIOBJ old = SelectObject(screen, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(screen, &tm);
  SelectObject(screen, old);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  const int row = tm.tmHeight + 12;

  RECT popup{};
  Picture shown;
  g_steps = {
      [&] {
        HWND window = FindWindowW(u"#32768", nullptr);
        GetWindowRect(window, &popup);
        winapi::PixelBuffer captured;
        HeadlessDriver::current()->capture(window, &captured);
        shown = pictureOf(captured);
      },
      // The third row, where it stands at 192 DPI: past the menu's end at 96.
      [&] { headless().click(popup.left + 60, popup.top + 3 + 2 * row + row / 2); },
  };
  g_next = 0;
  headless().scriptRun();
  SetTimer(top, 1, 10, stepTimer);
  const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD, 200, 150, 0, top, nullptr);
  KillTimer(top, 1);
  EXPECT_EQ(chosen, 3) << "a click on the third row chooses it";
  EXPECT_EQ(popup.bottom - popup.top, 3 + 4 * row + 3) << "four rows and the edges";

  ASSERT_GT(shown.width, 0) << "the menu showed";
  // At 96 DPI the tick is 7 x 7 and the radio dot 5 x 5 in a 17-pixel column, the sub-menu's
  // arrow 4 x 7; each stands in the middle of its row.
  const std::vector<Shape> marks = shapesIn(shown, wholeOf(shown), isBlack);
  ASSERT_FALSE(marks.empty());
  const RECT tick = marks.front().box;
  EXPECT_TRUE(isSize(marks.front().size(), 14, 14)) << "the check mark";
  EXPECT_EQ((tick.top + tick.bottom) / 2, 3 + row / 2);
  EXPECT_TRUE(isSize(shapeAt(shown, wholeOf(shown), POINT{tick.left + 6, 3 + row + row / 2}, isBlack).size(), 10, 10))
      << "the radio mark";
  EXPECT_TRUE(isSize(onlyBlackShape(shown, RECT{shown.width - 3 - 34, 0, shown.width, shown.height}).size(), 8, 14))
      << "the sub-menu's arrow";
  DestroyMenu(menu);
}

// Shows a box with a line of capitals beside the warning icon, and one whose text is longer than
// the screen, and prints what each measures in its painted pixels and rectangles.
TEST(ScaleHelper, DISABLED_MeasuresMessageBoxes) {
  ASSERT_TRUE(useParentsScreen());
  testing::internal::CaptureStderr();  // every box also writes its words there
  lookAtDialog([] { MessageBoxW(nullptr, u"THE CAPITALS OF A LINE", u"Measured", MB_OK | MB_ICONWARNING); },
               [](HWND box) {
                 const Picture picture = surfaceOf(box);
                 const RECT client = clientInSurface(box, box);
                 const RECT text = placeInSurface(box, GetDlgItem(box, 0xFFFF));
                 RECT button = placeInSurface(box, GetDlgItem(box, IDOK));
                 // The box's own size; the frame around it is the window manager's.
                 printMeasure("box_width", client.right - client.left);
                 printMeasure("box_height", client.bottom - client.top);
                 const RECT capitals = boundsIn(picture, text, isInk);
                 printMeasure("text_capitals", capitals.bottom - capitals.top);
                 const uint32_t face = rgbAt(picture, client.left, client.top);
                 const RECT icon = boundsIn(picture, RECT{client.left, client.top, text.left, button.top},
                                            [face](uint32_t p) { return p != face; });
                 printMeasure("icon_width", icon.right - icon.left);
                 printMeasure("icon_height", icon.bottom - icon.top);
                 printMeasure("icon_left", icon.left - client.left);
                 printMeasure("button_width", button.right - button.left);
                 printMeasure("button_height", button.bottom - button.top);
                 // Below the icon, which is taller than the line.
                 printMeasure("buttons_top", button.top - client.top);
                 // The caption's capitals, inside the button's edges and its default frame.
                 InflateRect(&button, -4, -4);
                 const RECT caption = boundsIn(picture, button, isInk);
                 printMeasure("button_capitals", caption.bottom - caption.top);
               });
  std::u16string longText;
  for (int i = 0; i < 60; ++i) longText += u"words that wrap ";
  for (int i = 0; i < 400; ++i) longText += u"\na line of its own";
  lookAtDialog([&] { MessageBoxW(nullptr, longText.c_str(), u"Long", MB_OK | MB_ICONINFORMATION); },
               [](HWND box) {
                 RECT window{};
                 GetWindowRect(box, &window);
                 printMeasure("long_left", window.left);
                 printMeasure("long_top", window.top);
                 printMeasure("long_right", window.right);
                 printMeasure("long_bottom", window.bottom);
                 const RECT text = placeInSurface(box, GetDlgItem(box, 0xFFFF));
                 printMeasure("long_text_width", text.right - text.left);
               });
  testing::internal::GetCapturedStderr();
}

TEST(DisplayScale, MessageBoxesTakeTheirTextIconMarginsAndButtonsAtTheScale) {
  const char* helper = "ScaleHelper.DISABLED_MeasuresMessageBoxes";
  const Measures one = measuredOn(helper, 1920, 1080);
  for (int scale : {2, 4}) {
    const Measures at = measuredOn(helper, 1920 * scale, 1080 * scale);
    // What the font draws follows its size in whole pixels; what the box's design draws (the
    // icon, margins and buttons) is the scale's multiple, the icon's smoothed edges aside.
    for (const char* name : {"text_capitals", "button_capitals", "box_width", "long_text_width"}) {
      EXPECT_TRUE(aboutTimes(scale, one, at, name));
    }
    for (const char* name : {"icon_width", "icon_height", "icon_left"}) {
      EXPECT_TRUE(exactlyTimes(scale, one, at, name, scale / 2));
    }
    // The box is as high as its icon, the button row and the margins around them.
    for (const char* name : {"button_width", "button_height", "buttons_top", "box_height"}) {
      EXPECT_TRUE(exactlyTimes(scale, one, at, name));
    }
    // A text longer than the screen wraps and is cut within the work area, as at scale 1.
    const RECT work = screenOf(1920 * scale, 1080 * scale).workArea;
    EXPECT_GE(at.at("long_left"), work.left) << "at scale " << scale;
    EXPECT_GE(at.at("long_top"), work.top) << "at scale " << scale;
    EXPECT_LE(at.at("long_right"), work.right) << "at scale " << scale;
    EXPECT_LE(at.at("long_bottom"), work.bottom) << "at scale " << scale;
  }
  const RECT work = screenOf(1920, 1080).workArea;
  EXPECT_LE(one.at("long_bottom"), work.bottom);
}

}  // namespace
