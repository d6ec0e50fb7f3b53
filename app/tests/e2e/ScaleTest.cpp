// The main window on a screen large enough for display scale 2: the check box's square, the combo
// box's arrow, the size grip's dots and the menus' marks at twice the size they have at scale 1,
// as the window and its texts are; and pictures of the window and of its report of the files not
// converted at scale 2 for people to look at.
#include "app/tests/e2e/EndToEnd.h"
#include "app/win/DisplayScale.h"
#include "winapi/testsupport/Shapes.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace lumetra::e2e {
namespace {

using lumetra::apptest::findChild;
using lumetra::apptest::waitFor;
using lumetra::apptest::windowText;
using lumetra::apptest::writeBytes;
using lumetra::apptest::writeTone;
using namespace winapi::testsupport;

constexpr int32_t kKeepOnTopTextId = 1000000;

/// A screen that gives the program display scale 2, and the usual one, which gives it 1.
const winapi::Monitor kFourK{RECT{0, 0, 3840, 2160}, RECT{0, 0, 3840, 2080}, true};
const winapi::Monitor kFullHd{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, true};

/// What the test measures of the small controls, in pixels.
struct SmallParts {
  int checkSquare = 0;  // the Keep-on-Top check box's square, a side
  SIZE comboArrow{};    // the arrow on the combo box's drop button
  SIZE gripDots{};      // the size grip's dots, all of them
  SIZE menuCheck{};     // the check mark of the View menu's Keep on Top
  SIZE menuRadio{};     // the radio mark of the Language menu's English
};

bool operator==(SIZE a, SIZE b) { return a.cx == b.cx && a.cy == b.cy; }
bool operator==(const SmallParts& a, const SmallParts& b) {
  return a.checkSquare == b.checkSquare && a.comboArrow == b.comboArrow &&
         a.gripDots == b.gripDots && a.menuCheck == b.menuCheck && a.menuRadio == b.menuRadio;
}

/// The sizes at scale 1: the classic look's 13-pixel square and 7 x 4 arrow, the grip's six dots
/// spread over 11 pixels, the menus' 7 x 7 tick and 5 x 5 dot.
constexpr SmallParts kAtScaleOne{13, SIZE{7, 4}, SIZE{11, 11}, SIZE{7, 7}, SIZE{5, 5}};

SmallParts timesTwo(const SmallParts& p) {
  return SmallParts{2 * p.checkSquare, SIZE{2 * p.comboArrow.cx, 2 * p.comboArrow.cy},
                    SIZE{2 * p.gripDots.cx, 2 * p.gripDots.cy},
                    SIZE{2 * p.menuCheck.cx, 2 * p.menuCheck.cy},
                    SIZE{2 * p.menuRadio.cx, 2 * p.menuRadio.cy}};
}

std::string partsText(const SmallParts& p) {
  auto size = [](SIZE s) { return std::to_string(s.cx) + "x" + std::to_string(s.cy); };
  return "check square " + std::to_string(p.checkSquare) + ", combo arrow " + size(p.comboArrow) +
         ", grip dots " + size(p.gripDots) + ", menu check " + size(p.menuCheck) + ", menu radio " +
         size(p.menuRadio);
}

/// A picture of a top-level window's surface, its frame included, in the window's coordinates.
Picture pictureOfWindow(HWND top) {
  winapi::PixelBuffer surface;
  EXPECT_TRUE(winapi::HeadlessDriver::current()->capture(top, &surface));
  return pictureOf(surface);
}

/// A window's rectangle in the coordinates of its top-level window's surface.
RECT placeIn(HWND top, HWND child) {
  RECT frame{};
  RECT own{};
  ::GetWindowRect(top, &frame);
  ::GetWindowRect(child, &own);
  ::OffsetRect(&own, -frame.left, -frame.top);
  return own;
}

/// The mark of a menu popup: the black shape that stands furthest left, in the column before the
/// items' texts.
SIZE menuMark(HWND popup) {
  const Picture picture = pictureOfWindow(popup);
  const std::vector<Shape> shapes = shapesIn(picture, wholeOf(picture), isBlack);
  return shapes.empty() ? SIZE{} : shapes.front().size();
}

/// The menu popup on the screen; null while none shows.
HWND shownPopup() {
  HWND found = nullptr;
  ::EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        WCHAR name[16] = {};
        ::GetClassNameW(window, name, 16);
        if (std::u16string(name) != u"#32768" || !::IsWindowVisible(window)) {
          return TRUE;
        }
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

class Scale : public EndToEnd {
 protected:
  void TearDown() override {
    EndToEnd::TearDown();
    driver()->setMonitors({kFullHd});
  }

  /// Opens the drop-down of the menu bar's entry `entry` as a user does, with a click on its
  /// title, and measures its mark; Esc closes it again.
  SIZE markOfMenu(int32_t entry) {
    s::gui::win::MenuEx* bar = dialog()->getMenuBar();
    const RECT r = bar->getEntryRect(entry);
    POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(bar->GetSafeHwnd(), &middle);
    // The bar takes a press just after one of its drop-downs closed for the press that closed
    // it, and opens nothing: the clock is moved past that moment.
    driver()->advanceClock(s::gui::win::MenuEx::kReopenGuardMs + 1);
    driver()->runClock();
    driver()->scriptRun();
    driver()->click(middle.x, middle.y);
    HWND popup = nullptr;
    EXPECT_TRUE(waitFor([&] {
      popup = shownPopup();
      return popup != nullptr;
    })) << "the menu of entry "
        << entry << " opens";
    if (popup == nullptr) {
      return SIZE{};
    }
    lumetra::apptest::settle(popup);
    const SIZE mark = menuMark(popup);
    driver()->key(VK_ESCAPE, true);
    driver()->key(VK_ESCAPE, false);
    EXPECT_TRUE(waitFor([&] { return !::IsWindowVisible(popup); })) << "Esc closes the menu";
    m_app.settle();
    return mark;
  }

  /// Measures the small controls of the main window in the small view, with Keep on Top
  /// checked so that the View menu shows a check mark.
  SmallParts measure() {
    SmallParts parts;
    HWND keepOnTop = findChild(frame(), u"Button",
                               [&](HWND h) { return windowText(h) == text(kKeepOnTopTextId); });
    HWND combo = findChild(frame(), u"ComboBox");
    HWND grip = findChild(frame(), u"Button", [](HWND h) { return windowText(h) == u"#Resizer"; });
    EXPECT_NE(keepOnTop, nullptr) << "the Keep-on-Top check box shows";
    EXPECT_NE(combo, nullptr) << "the type selector shows";
    EXPECT_NE(grip, nullptr) << "the size grip shows";
    if (keepOnTop == nullptr || combo == nullptr || grip == nullptr) {
      return parts;
    }
    // Checked, so that the View menu shows its mark.
    if (::SendMessageW(keepOnTop, BM_GETCHECK, 0, 0) != BST_CHECKED) {
      lumetra::apptest::clickOn(keepOnTop);
    }
    EXPECT_TRUE(waitFor([&] {
      return ::SendMessageW(keepOnTop, BM_GETCHECK, 0, 0) == BST_CHECKED;
    })) << "Keep on Top is checked";
    m_app.settle();
    const Picture picture = pictureOfWindow(frame());

    // The square: the edge around the box, which starts at the control's left side, in its
    // middle row.
    const RECT check = placeIn(frame(), keepOnTop);
    const POINT start{check.left, (check.top + check.bottom) / 2};
    const uint32_t background = rgbAt(picture, start.x - 1, start.y);
    const SIZE square =
        shapeAt(picture, check, start, [background](uint32_t p) { return p != background; }).size();
    parts.checkSquare = std::max(square.cx, square.cy);

    // The arrow: the black shape on the drop button, SM_CXVSCROLL wide inside the face's edge.
    RECT button = placeIn(frame(), combo);
    button.left = button.right - 2 - ::GetSystemMetrics(SM_CXVSCROLL);
    const std::vector<Shape> arrows = shapesIn(picture, button, isBlack);
    EXPECT_EQ(arrows.size(), 1u) << "one arrow on the drop button";
    parts.comboArrow = arrows.empty() ? SIZE{} : arrows.front().size();

    // The dots: every pixel of the grip that is not its background (its top-left corner).
    const RECT corner = placeIn(frame(), grip);
    const uint32_t gripBackground = rgbAt(picture, corner.left, corner.top);
    const RECT dots =
        boundsIn(picture, corner, [gripBackground](uint32_t p) { return p != gripBackground; });
    parts.gripDots = SIZE{dots.right - dots.left, dots.bottom - dots.top};

    parts.menuCheck = markOfMenu(kViewEntry);
    parts.menuRadio = markOfMenu(kLanguageEntry);
    return parts;
  }
};

TEST_F(Scale, OnAFullHdScreenTheSmallControlsHaveTheClassicSizes) {
  driver()->setMonitors({kFullHd});
  start();
  ASSERT_EQ(s::app::win::getDisplayScale(), 1u);
  const SmallParts parts = measure();
  EXPECT_EQ(parts, kAtScaleOne) << partsText(parts);
}

TEST_F(Scale, OnA4kScreenTheSmallControlsAreTwiceAsLargeAsTheWindowAndItsTextsAre) {
  driver()->setMonitors({kFourK});
  start();
  ASSERT_EQ(s::app::win::getDisplayScale(), 2u);
  RECT window{};
  ::GetWindowRect(frame(), &window);
  EXPECT_EQ(window.right - window.left, 500);
  EXPECT_EQ(window.bottom - window.top, 500);
  const SmallParts parts = measure();
  EXPECT_EQ(parts, timesTwo(kAtScaleOne)) << partsText(parts);
  const std::string file = std::string(APP_PICTURE_FOLDER) + "/app_main_window_scale2.png";
  EXPECT_TRUE(driver()->dumpFrame(frame(), file.c_str())) << file;
}

TEST_F(Scale, OnA4kScreenTheReportOfTheFilesNotConvertedShowsAtTheScale) {
  driver()->setMonitors({kFourK});
  writeTone(m_dir.file("Good Song.wav"), 440.0, 0.3);
  writeBytes(m_dir.file("Empty.wav"), {});
  writeBytes(m_dir.file("Letter.mp3"), std::vector<uint8_t>(6000, 'a'));
  writeBytes(m_dir.file("Notes.txt"), {'h', 'i'});
  start();
  ASSERT_EQ(s::app::win::getDisplayScale(), 2u);
  // The report shows for real, as the user sees it.
  driver()->scriptRun();
  drop({path("Good Song.wav"), path("Empty.wav"), path("Letter.mp3"), path("Notes.txt")});
  HWND box = nullptr;
  ASSERT_TRUE(waitFor(
      [&] {
        box = ::FindWindowW(u"#32770", nullptr);
        return box != nullptr && ::IsWindowVisible(box) && ::GetActiveWindow() == box;
      },
      60000))
      << "the report shows";
  ASSERT_TRUE(driver()->waitUntilIdle(box));
  const std::string file = std::string(APP_PICTURE_FOLDER) + "/app_report_box_scale2.png";
  EXPECT_TRUE(driver()->dumpFrame(box, file.c_str())) << file;
  // It stands inside the work area, over the window it reports for, and Enter closes it.
  RECT placed{};
  ::GetWindowRect(box, &placed);
  RECT inside{};
  EXPECT_TRUE(::IntersectRect(&inside, &placed, &kFourK.workArea) && ::EqualRect(&inside, &placed));
  EXPECT_EQ(::GetWindow(box, GW_OWNER), frame());
  driver()->key(VK_RETURN, true);
  driver()->key(VK_RETURN, false);
  EXPECT_TRUE(waitFor([&] { return !::IsWindow(box); })) << "Enter closes the report";
  EXPECT_TRUE(waitFor([&] { return !dialog()->isRunning(); }));
}

}  // namespace
}  // namespace lumetra::e2e
