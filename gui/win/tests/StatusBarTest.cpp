// The status bar: the usual tree of makeStatusBar, its height from the drawer and width from the
// parent, its place along the window's bottom, the back buffer's reuse, painting around its
// children, clicks passing through its surface, the grip sizing the window, hiding, detaching
// and skin changes.
#include "gui/win/StatusBar.h"
#include "gui/win/tests/BoxTestSupport.h"
#include "gui/win/tests/Listener.h"

#include "core/thread/ClassTail.h"
#include "gui/app/AppHooks.h"
#include "gui/drawer/DefaultDrawers.h"
#include "gui/drawer/statusbar/IBasic.h"
#include "gui/drawer/tests/TestSkin.h"
#include "gui/win/Box.h"
#include "gui/win/Button.h"
#include "imaging/win/BufferedImage.h"

#include <windows.h>
#include <afxwin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace {

using lumetra::testgui::screenCorner;
using lumetra::testgui::screenPixel;
using lumetra::testgui::settle;
using lumetra::testgui::ShownWindow;
using s::gui::win::Box;
using s::gui::win::Button;
using s::gui::win::StatusBar;

// The drawer fills its whole area with this colour, so the tests can find the drawer's painting
// among screen pixels.
constexpr COLORREF kBarPaint = RGB(200, 0, 0);

/// A status-bar drawer of a chosen height that fills what it paints and counts its paints.
class RecordingStatusBarDrawer final : public s::gui::drawer::statusbar::IBasic {
  // Drawers are pooled, so reset puts back height 23 and both options on for the next one taken.
  S_POOLED_CLASS(RecordingStatusBarDrawer, u"RecordingStatusBarDrawer")
  RecordingStatusBarDrawer() = default;
  void reset() override {
    m_height = 23;
    m_showGrip = true;
    m_paintBackground = true;
  }
  // Fills what the bar asks for with kBarPaint and counts the paint; the count is atomic because
  // painting runs on the window's thread.
  void paint(CDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom) override {
    dc->FillSolidRect(left, top, right - left, bottom - top, kBarPaint);
    ++m_paints;
  }
  int32_t getHeight() override { return m_height; }
  void setShowGrip(bool on) override { m_showGrip = on; }
  void setPaintBackground(bool on) override { m_paintBackground = on; }

  int32_t m_height = 23;
  bool m_showGrip = true;
  bool m_paintBackground = true;
  std::atomic<int> m_paints{0};
};

// Hooks reporting display scale 2, under which the grip doubles its size and its dots.
class Scale2 : public s::app::IAppHooks {
 public:
  uint32_t getDisplayScale() override { return 2; }
};

winapi::HeadlessDriver& headless() { return *winapi::HeadlessDriver::current(); }

class StatusBarInWindow : public testing::Test {
 protected:
  // SetUp installs defaults whose takeStatusBar yields a RecordingStatusBarDrawer, so every bar
  // built during the test paints with one, and it keeps the previous defaults for TearDown to put
  // back.
  void SetUp() override {
    s::gui::drawer::DefaultDrawers drawers;
    drawers.takeStatusBar = [] {
      return static_cast<s::gui::drawer::statusbar::IBasic*>(RecordingStatusBarDrawer::take());
    };
    m_previous = s::gui::drawer::setDefaultDrawers(drawers);
    root = Box::take();
    root->setFullSize();
    window->add(root);
  }
  void TearDown() override { s::gui::drawer::setDefaultDrawers(m_previous); }

  StatusBar* addBar() {
    // The bar is added to the window itself rather than to root, where the window places it along
    // the bottom.
    StatusBar* bar = s::gui::win::makeStatusBar(2, 2);
    window->add(bar);
    return bar;
  }
  // Null when the bar's default drawer is not a recording one.
  static RecordingStatusBarDrawer* drawerOf(StatusBar* bar) {
    return dynamic_cast<RecordingStatusBarDrawer*>(bar->getDefaultDrawer());
  }
  // Follows the tree built by makeStatusBar: content box, its second child (the grip box), then
  // that box's only button.
  static Button* gripOf(StatusBar* bar) {
    auto* content = dynamic_cast<Box*>(bar->getContent());
    auto* gripBox = dynamic_cast<Box*>(content->getChild(1));
    return dynamic_cast<Button*>(gripBox->getChild(0));
  }
  RECT clientRect() {
    RECT r;
    GetClientRect(window->getHandle(), &r);
    return r;
  }

  ShownWindow window;
  Box* root = nullptr;

 private:
  s::gui::drawer::DefaultDrawers m_previous;
};

TEST(StatusBarTree, MakeStatusBarBuildsTheItemBoxBesideTheGripBox) {
  Scale2 scale2;
  s::app::IAppHooks* previous = s::app::setAppHooks(&scale2);
  StatusBar* bar = s::gui::win::makeStatusBar(3, 4);
  auto* content = dynamic_cast<Box*>(bar->getContent());
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(bar->getChildCount(), 1);
  EXPECT_EQ(bar->getChild(0), content);
  ASSERT_EQ(content->getChildCount(), 2);
  EXPECT_EQ(content->getChild(0), bar->getItemBox()) << "widgets go first, the grip last";
  auto* gripBox = dynamic_cast<Box*>(content->getChild(1));
  ASSERT_NE(gripBox, nullptr);
  ASSERT_EQ(gripBox->getChildCount(), 1);
  auto* grip = dynamic_cast<Button*>(gripBox->getChild(0));
  ASSERT_NE(grip, nullptr);
  EXPECT_EQ(std::u16string(grip->getText()), u"#Resizer");
  // The grip is 12 pixels square at scale 1, so the scale 2 hooks make it 24.
  EXPECT_EQ(grip->getMinimumWidth(), 24) << "12 pixels times the display scale";
  EXPECT_EQ(grip->getMinimumHeight(), 24);
  EXPECT_TRUE(grip->isEnabled());

  Box* label = Box::take();
  // add puts widgets into the item box, leaving the bar with its single content child.
  bar->add(label);
  EXPECT_EQ(bar->getItemBox()->getChildCount(), 1);
  EXPECT_EQ(bar->getItemBox()->getChild(0), label);
  EXPECT_EQ(bar->getChildCount(), 1) << "added widgets stay out of the bar's own children";

  bar->setRightInsetEnabled(true);
  EXPECT_TRUE(bar->isRightInsetEnabled());
  bar->setExtraFlag(false);
  EXPECT_FALSE(bar->isExtraFlag());
  // Releasing returns the bar to its pool; a bar taken again starts with no content, the extra
  // flag on and the right inset off, not with the values set above.
  bar->release();
  StatusBar* again = StatusBar::take();
  EXPECT_EQ(again->getContent(), nullptr) << "the content went back with the bar";
  EXPECT_TRUE(again->isExtraFlag());
  EXPECT_FALSE(again->isRightInsetEnabled());
  again->release();
  s::app::setAppHooks(previous);
}

TEST(StatusBarTree, ABarMadeBeforeTheDefaultDrawersTakesItsDrawerOnceTheyAreThere) {
  const s::gui::drawer::DefaultDrawers previous =
      s::gui::drawer::setDefaultDrawers(s::gui::drawer::DefaultDrawers{});
  StatusBar* bar = StatusBar::create();
  ASSERT_NE(bar, nullptr);
  // With empty defaults there is no drawer to take when the bar is made.
  EXPECT_EQ(bar->getActiveDrawer(), nullptr) << "nothing to take yet";
  s::gui::drawer::DefaultDrawers drawers;
  drawers.takeStatusBar = [] {
    return static_cast<s::gui::drawer::statusbar::IBasic*>(RecordingStatusBarDrawer::take());
  };
  // Installing the defaults hands the waiting bar its drawer, which it sets up as it would for a
  // bar built afterwards, with grip and background painting off.
  s::gui::drawer::setDefaultDrawers(drawers);
  auto* drawer = dynamic_cast<RecordingStatusBarDrawer*>(bar->getActiveDrawer());
  ASSERT_NE(drawer, nullptr);
  EXPECT_EQ(bar->getDefaultDrawer(), drawer);
  EXPECT_FALSE(drawer->m_showGrip) << "set up as a fresh bar's drawer is";
  EXPECT_FALSE(drawer->m_paintBackground);
  delete bar;
  s::gui::drawer::setDefaultDrawers(previous);
}

TEST_F(StatusBarInWindow, LiesAlongTheWindowsBottomAsHighAsItsDrawerSays) {
  StatusBar* bar = addBar();
  ASSERT_TRUE(bar->hasHandle());
  EXPECT_EQ(bar->getParent(), window.window);
  // The window holds only root as a laid-out child; the bar is positioned apart from them.
  EXPECT_EQ(window->getChildCount(), 1) << "the bar is not one of the laid-out children";
  RecordingStatusBarDrawer* drawer = drawerOf(bar);
  ASSERT_NE(drawer, nullptr);
  // makeStatusBar turns both drawer options off; setDefaultDrawerOption turns background painting
  // back on.
  EXPECT_FALSE(drawer->m_showGrip) << "the grip button paints the dots, not the drawer";
  EXPECT_FALSE(drawer->m_paintBackground);
  bar->setDefaultDrawerOption();
  EXPECT_TRUE(drawer->m_paintBackground);

  const RECT client = clientRect();
  // The height is fixed at the drawer's 23 and the width follows the client: in a client 400 high
  // the bar sits at y 377 and root is 377 high.
  EXPECT_EQ(bar->getMinimumHeight(), 23);
  EXPECT_EQ(bar->getMaximumHeight(), 23);
  EXPECT_EQ(bar->getMaximumWidth(), client.right);
  EXPECT_EQ(bar->getX(), 0);
  EXPECT_EQ(bar->getY(), client.bottom - 23);
  EXPECT_EQ(bar->getWidth(), client.right);
  EXPECT_EQ(bar->getHeight(), 23);
  EXPECT_EQ(window->getClientHeight(), client.bottom - 23);
  EXPECT_EQ(root->getHeight(), client.bottom - 23) << "the children fill what lies above it";

  // The grip sits in the bar's bottom right corner.
  const POINT barCorner = screenCorner(bar->GetSafeHwnd());
  const POINT gripCorner = screenCorner(gripOf(bar)->GetSafeHwnd());
  // The 12-pixel grip ends at the bar's bottom right, so its corner is client.right - 12 across
  // and 23 - 12 = 11 down.
  EXPECT_EQ(gripCorner.x - barCorner.x, client.right - 12);
  EXPECT_EQ(gripCorner.y - barCorner.y, 23 - 12);

  // Another height from the drawer moves the bar when the window lays out again.
  drawer->m_height = 13;
  window->relayout();
  EXPECT_EQ(bar->getY(), client.bottom - 13);
  EXPECT_EQ(bar->getHeight(), 13);

  window->setSize(500, 400);
  settle(window->getHandle());
  const RECT bigger = clientRect();
  EXPECT_EQ(bar->getY(), bigger.bottom - 13);
  EXPECT_EQ(bar->getWidth(), bigger.right);
  // The drawer stays with the bar, which the next test may take from the pool.
  drawer->m_height = 23;
}

TEST_F(StatusBarInWindow, ItsOwnSurfaceLetsClicksThroughWhileTheGripKeepsItsOwn) {
  StatusBar* bar = addBar();
  const POINT corner = screenCorner(bar->GetSafeHwnd());
  const LRESULT onSurface =
      SendMessageW(bar->GetSafeHwnd(), WM_NCHITTEST, 0, MAKELPARAM(corner.x + 5, corner.y + 5));
  // The bar's own surface answers HTTRANSPARENT, while the grip keeps the pointer for itself.
  EXPECT_EQ(onSurface, HTTRANSPARENT);
  HWND grip = gripOf(bar)->GetSafeHwnd();
  const POINT gripCorner = screenCorner(grip);
  EXPECT_NE(SendMessageW(grip, WM_NCHITTEST, 0, MAKELPARAM(gripCorner.x + 3, gripCorner.y + 3)),
            HTTRANSPARENT);
  // The bar asks the dialog manager for all keys.
  EXPECT_NE(SendMessageW(bar->GetSafeHwnd(), WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0);

  // A click between the bar's children reaches the window itself.
  std::atomic<int> presses{0};
  lumetra::testgui::Listener listener([&](int32_t) { ++presses; });
  window->addLeftButtonDownListener(&listener);
  // 40 pixels in lies in the item box, away from any child widget, so the click should reach the
  // window's left button listeners.
  headless().click(corner.x + 40, corner.y + 5);
  EXPECT_TRUE(lumetra::testgui::waitFor([&] { return presses.load() == 1; }));
}

TEST_F(StatusBarInWindow, DraggingTheGripSizesTheWindowWithoutDrift) {
  window->setResizable(true);
  StatusBar* bar = addBar();
  settle(window->getHandle());
  const int32_t width = window->getWidth();
  const int32_t height = window->getHeight();
  const POINT grip = screenCorner(gripOf(bar)->GetSafeHwnd());
  headless().moveMouse(grip.x + 6, grip.y + 6);
  settle(window->getHandle());
  headless().pressButton(WM_LBUTTONDOWN);
  settle(window->getHandle());
  // Ten steps of 4 across and 3 down should end 40 wider and 30 higher than the start, with no
  // pixel lost on the way.
  for (int step = 1; step <= 10; ++step) {
    headless().moveMouse(grip.x + 6 + 4 * step, grip.y + 6 + 3 * step);
    // Each move is taken before the next, as a user's pointer gives them one by one.
    lumetra::testgui::waitFor([&] { return window->getWidth() == width + 4 * step; });
    settle(window->getHandle());
  }
  headless().releaseButton(WM_LBUTTONUP);
  // The injected input reaches the UI thread after the calls return.
  lumetra::testgui::waitFor([&] { return window->getWidth() == width + 40; });
  settle(window->getHandle());
  EXPECT_EQ(window->getWidth(), width + 40);
  EXPECT_EQ(window->getHeight(), height + 30);
  EXPECT_EQ(bar->getY(), clientRect().bottom - bar->getHeight()) << "the bar follows the size";
}

TEST_F(StatusBarInWindow, AtDisplayScaleTwoTheGripsDotsAreTwiceAsLargeAndApart) {
  Scale2 scale2;
  s::app::IAppHooks* previous = s::app::setAppHooks(&scale2);
  StatusBar* bar = addBar();
  HWND grip = gripOf(bar)->GetSafeHwnd();
  // The grip's pixels are read only after the window has finished painting.
  ASSERT_TRUE(lumetra::testgui::idle(window->getHandle()));
  // The six dots, each a white square under a shaded one: spread over 11 pixels at scale 1.
  const POINT corner = screenCorner(grip);
  // Starts as an inverted rectangle, left and top 24 and right and bottom 0, so the first dot
  // pixel found sets all four sides.
  RECT dots{24, 24, 0, 0};
  int white = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      const COLORREF pixel = screenPixel(window->getHandle(), corner.x + x, corner.y + y);
      // Only pixels in the white or the shade colour belong to dots; everything else in the 24 by
      // 24 area is skipped.
      if (pixel != RGB(255, 255, 255) && pixel != RGB(184, 181, 161)) continue;
      white += pixel == RGB(255, 255, 255) ? 1 : 0;
      dots = RECT{std::min<LONG>(dots.left, x), std::min<LONG>(dots.top, y),
                  std::max<LONG>(dots.right, x + 1), std::max<LONG>(dots.bottom, y + 1)};
    }
  }
  // At scale 1 the dots span 11 pixels, so at scale 2 they span 22.
  EXPECT_EQ(dots.right - dots.left, 22);
  EXPECT_EQ(dots.bottom - dots.top, 22);
  EXPECT_EQ(dots.right, 24 - 2) << "2 pixels from the grip's right side";
  // Each white square is 4 by 4 = 16 pixels, of which a 2 by 2 corner lies under the shaded
  // square, leaving 12 visible for each of the six dots.
  EXPECT_EQ(white, 6 * 12) << "each dot's white square is 4 x 4, a 2 x 2 corner under the shade";
  s::app::setAppHooks(previous);
}

TEST_F(StatusBarInWindow, TheBackBufferIsKeptUntilTheBarShrinksBelowSeventyPercent) {
  // A 600-pixel window gives the bar a buffer wide enough that 80 %, 50 % and 50 % plus 40 pixels
  // are distinct widths.
  window->setSize(600, 300);
  StatusBar* bar = addBar();
  bar->repaint();
  s::image::win::BufferedImage* first = bar->getOwnBackBuffer();
  ASSERT_NE(first, nullptr);
  const int32_t wide = first->getCapacityWidth();
  EXPECT_EQ(wide, bar->getWidth());

  // At 80 % of the first width the existing buffer is still used: with a 584-pixel bar, 467 pixels
  // paint into the 584-wide buffer.
  bar->setFixedWidth(wide * 8 / 10);
  window->relayout();
  bar->repaint();
  EXPECT_EQ(bar->getOwnBackBuffer()->getCapacityWidth(), wide) << "80 % keeps the buffer";

  // At half, under 70 %, the buffer is taken again at the exact width, 292 in that example.
  bar->setFixedWidth(wide / 2);
  window->relayout();
  bar->repaint();
  EXPECT_EQ(bar->getOwnBackBuffer()->getCapacityWidth(), wide / 2)
      << "below 70 % a buffer of the exact size is taken";

  // 332 pixels no longer fit the 292-wide buffer, so a larger one is taken.
  bar->setFixedWidth(wide / 2 + 40);
  window->relayout();
  bar->repaint();
  EXPECT_GE(bar->getOwnBackBuffer()->getCapacityWidth(), wide / 2 + 40) << "too small: it grows";
}

TEST_F(StatusBarInWindow, PaintsItsDrawerAroundChildrenWhosePixelsSurvive) {
  StatusBar* bar = addBar();
  Box* coloured = Box::take();
  // A green box of 40 by 15 inside the item box, whose pixels the bar's own painting must not
  // cover.
  coloured->setBackgroundColor(0, 150, 0, false);
  coloured->setFixedWidth(40, false);
  coloured->setFixedHeight(15, false);
  bar->add(coloured);
  settle(window->getHandle());
  RecordingStatusBarDrawer* drawer = drawerOf(bar);
  const int before = drawer->m_paints;
  bar->repaint();
  EXPECT_GT(drawer->m_paints, before);
  const POINT corner = screenCorner(bar->GetSafeHwnd());
  const POINT child = screenCorner(coloured->GetSafeHwnd());
  EXPECT_EQ(screenPixel(window->getHandle(), child.x + 3, child.y + 3), RGB(0, 150, 0))
      << "the bar's repaint leaves its children's pixels alone";
  const RECT client = clientRect();
  // 30 pixels in from the right lies left of the 12-pixel grip in the empty part of the bar, where
  // only the drawer's colour shows.
  EXPECT_EQ(screenPixel(window->getHandle(), corner.x + client.right - 30, corner.y + 1), kBarPaint)
      << "the transparent boxes show the bar's drawer";
}

TEST_F(StatusBarInWindow, AHiddenBarWaitsFarAwayAndGivesItsRoomBack) {
  StatusBar* bar = addBar();
  const RECT client = clientRect();
  // Hidden, the bar is moved far off the client area and its content hidden, and the window gives
  // the bar's 23 pixels back to the children.
  bar->setVisible(false);
  EXPECT_FALSE(IsWindowVisible(bar->GetSafeHwnd()));
  EXPECT_EQ(bar->getX(), -10000);
  EXPECT_EQ(bar->getY(), 10000);
  EXPECT_FALSE(bar->getContent()->isVisible());
  EXPECT_EQ(window->getClientHeight(), client.bottom);
  window->relayout();
  EXPECT_EQ(root->getHeight(), client.bottom);
  bar->setVisible(true);
  EXPECT_TRUE(IsWindowVisible(bar->GetSafeHwnd()));
  EXPECT_EQ(bar->getY(), client.bottom - 23);

  // Removed, the bar goes back with its window and leaves all the room to the children.
  const HWND native = bar->GetSafeHwnd();
  // Removing the bar destroys its native window, and the children again fill the whole client
  // height.
  window->remove(bar, true);
  EXPECT_FALSE(IsWindow(native));
  EXPECT_EQ(window->getClientHeight(), client.bottom);
  EXPECT_EQ(root->getHeight(), client.bottom);
}

TEST_F(StatusBarInWindow, FollowsTheSkinAndLeavesTheSkinnerWhenDetached) {
  using s::gui::drawer::test::TestSkin;
  using s::gui::drawer::test::TestSkinner;
  // A skin drawer 13 pixels high, so the tests can tell from the height which drawer is active.
  RecordingStatusBarDrawer* thin = RecordingStatusBarDrawer::take();
  thin->m_height = 13;
  TestSkin* skin = TestSkin::take();
  skin->setStatusBarDrawer(thin);
  TestSkinner* skinner = TestSkinner::take();
  skinner->select(skin);
  window->setSkinner(skinner);
  StatusBar* bar = addBar();
  // Added to a window that has a skinner, the bar takes the skin's drawer and registers with the
  // skinner.
  EXPECT_EQ(bar->getActiveDrawer(), thin) << "attached under a skinner, the skin's drawer paints";
  EXPECT_TRUE(skinner->isListening(bar));
  EXPECT_EQ(bar->getHeight(), 13);
  // Selecting no skin falls back to the bar's default drawer of 23, and the window lays the bar
  // out again at that height.
  skinner->select(nullptr);
  EXPECT_EQ(bar->getActiveDrawer(), bar->getDefaultDrawer());
  EXPECT_EQ(bar->getHeight(), 23) << "the window lays the bar out again at the new height";
  skinner->select(skin);
  EXPECT_EQ(bar->getActiveDrawer(), thin);

  const HWND native = bar->GetSafeHwnd();
  // Detaching destroys the native window and unregisters the bar from the skinner.
  bar->setParent(nullptr);
  EXPECT_FALSE(IsWindow(native));
  EXPECT_FALSE(skinner->isListening(bar));
  bar->setParent(nullptr);
  EXPECT_EQ(bar->getParent(), nullptr) << "detaching twice is harmless";
  // Clears the window's skinner before releasing it, and only afterwards releases the skin and its
  // drawer.
  window->setSkinner(nullptr);
  skinner->release();
  skin->release();
  thin->release();
}

}  // namespace
