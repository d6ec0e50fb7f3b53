// The menu bar: hit testing (combo style, the last entry at the right, clicks falling through
// between entries), the press and release state machine with its reopen guard, drop-downs opened
// below their entries and slid between by the pointer, choices and language changes.
#include "gui/win/MenuEx.h"
#include "gui/win/tests/BoxTestSupport.h"
#include "gui/win/tests/Listener.h"
#include "gui/win/tests/TestLanguages.h"

#include "core/thread/ClassTail.h"
#include "gui/drawer/IMenu.h"
#include "gui/menuitem/MenuItem.h"
#include "gui/win/Box.h"
#include "gui/win/PopupMenu.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

using lumetra::testgui::englishAndGerman;
using lumetra::testgui::idle;
using lumetra::testgui::Listener;
using lumetra::testgui::settle;
using lumetra::testgui::ShownWindow;
using lumetra::testgui::waitFor;
using s::gui::menuitem::MenuItem;
using s::gui::win::Box;
using s::gui::win::MenuEx;
using s::gui::win::PopupMenu;

// Every test drives the pointer, the buttons, the tick clock and the scripted menu answers through
// the driver that HeadlessDriver::current returns, so they all go through this one reference.
winapi::HeadlessDriver& headless() { return *winapi::HeadlessDriver::current(); }

/// Lays entries out 10 pixels a character plus the spacing, 14 plus the spacing high, and counts
/// its paints with the hot entry it was given.
class GridMenuDrawer final : public s::gui::drawer::IMenu {
  S_POOLED_CLASS(GridMenuDrawer, u"GridMenuDrawer")
  GridMenuDrawer() = default;
  void reset() override {}

  // Nothing is drawn: a paint only counts itself and keeps the hot index and pressed flag the bar
  // passed, which the tests read to see how the bar last showed its state.
  void paint(CDC*, int32_t, int32_t, int32_t, int32_t, const WCHAR* const*, const RECT*, int32_t,
             s::gui::IFont*, s::gui::IFont*, int32_t, int32_t, int32_t hotIndex, bool pressed, bool,
             bool, bool) override {
    ++paints;
    lastHot = hotIndex;
    lastPressed = pressed;
  }
  void applyToFonts(s::gui::IFont*, s::gui::IFont*) override {}
  // Each entry is 10 pixels per character plus ph on both sides and 14 plus pv on both sides high,
  // placed left to right from x 0. With ph 2, File spans 0 to 44, View 44 to 88 and Go 88 to 112,
  // and the minimum width comes out as 112. Combo mode adds 4 to the height and 15 to the width,
  // and the preferred size is always the minimum.
  void layout(HWND, const WCHAR* const* entries, RECT* rectangles, int32_t count, s::gui::IFont*,
              int32_t& minimumWidth, int32_t& minimumHeight, int32_t& preferredWidth,
              int32_t& preferredHeight, int32_t ph, int32_t pv, bool comboMode) override {
    minimumWidth = 0;
    for (int32_t i = 0; i < count; ++i) {
      // The width counts UTF-16 code units of the entry text, so the language test can predict
      // widths from the lengths of its words.
      const auto width = static_cast<int32_t>(10 * std::u16string(entries[i]).size()) + 2 * ph;
      rectangles[i] = RECT{minimumWidth, 0, minimumWidth + width, 14 + 2 * pv};
      minimumWidth += width;
    }
    minimumHeight = 14 + 2 * pv + (comboMode ? 4 : 0);
    minimumWidth += comboMode ? 15 : 0;
    preferredWidth = minimumWidth;
    preferredHeight = minimumHeight;
  }
  s::gui::IFontSetting* getFontSetting() override { return nullptr; }
  s::gui::IFontSetting* getSelectedFontSetting() override { return nullptr; }
  s::gui::drawer::ICombo* getComboDrawer() override { return nullptr; }

  // These fields are atomic because the bar paints on the window's thread while the test thread
  // reads them; lastHot starts at -2, which no paint writes for "no hot entry", so a bar that
  // never painted can be told apart.
  std::atomic<int> paints{0};
  std::atomic<int> lastHot{-2};
  std::atomic<bool> lastPressed{false};
};

// Builds a bar entry or drop-down line whose command id is what the selection listener later reads
// back through getSelectedId.
MenuItem* entry(int32_t id, const char16_t* text) {
  MenuItem* item = MenuItem::take();
  item->commandId = id;
  item->text->assign(text);
  return item;
}

// Each drop-down holds two lines with consecutive ids, so File carries 40 and 41, View 50 and 51;
// the tests choose and look up commands by these numbers.
PopupMenu* dropDown(const char16_t* title, int32_t firstId) {
  PopupMenu* menu = PopupMenu::take();
  menu->setTitle(title);
  menu->add(entry(firstId, u"one"));
  menu->add(entry(firstId + 1, u"two"));
  return menu;
}

/// A shown window holding a bar of File, View (drop-downs) and Go (command 900) at the top of
/// its box, 300 pixels wide.
class MenuBar : public testing::Test {
 protected:
  // The bar is built here but not yet placed in the window, so a test can still add entries or set
  // the last entry at the right before attach lays it out.
  void SetUp() override {
    root = Box::take();
    root->setFullSize();
    window->add(root);
    bar = MenuEx::take();
    bar->setDrawer(&drawer, false);
    bar->addMenu(dropDown(u"File", 40));
    bar->addMenu(dropDown(u"View", 50));
    bar->addItem(entry(900, u"Go"));
    bar->addSelectionListener(&selection);
    bar->addOpenListener(&opening);
    bar->setFixedWidth(300);
  }
  // The bar has a handle only once the window's thread has created it, so attach waits for that
  // before setting bounds of 300 by 20 and letting the window settle.
  void attach() {
    root->add(bar);
    ASSERT_TRUE(waitFor([&] { return bar->GetSafeHwnd() != nullptr; }));
    bar->setBounds(0, 0, 300, 20);
    settle(window->getHandle());
  }
  // The clock a test froze and any scripted menu answers it left unused would otherwise carry over
  // into the next test.
  void TearDown() override {
    headless().runClock();
    headless().clearAnswers();
  }
  /// The screen point in the middle of an entry (the last one moved right when asked).
  POINT middleOf(int32_t index, bool atRight = false) {
    RECT window;
    GetWindowRect(bar->GetSafeHwnd(), &window);
    RECT r = bar->getEntryRect(index);
    if (atRight) {
      // Moves the rectangle so its right side meets the bar's right side: Go laid out at 88 to 112
      // in the 300-pixel bar ends up at 276 to 300.
      OffsetRect(&r, bar->getWidth() - r.right, 0);
    }
    // getEntryRect is relative to the bar, so the window's screen origin is added to give a point
    // the injected pointer can reach.
    return POINT{window.left + (r.left + r.right) / 2, window.top + (r.top + r.bottom) / 2};
  }
  void pointAt(POINT p) {
    // Injected input arrives asynchronously, so the helper waits until GetCursorPos reports the
    // new point before a test asks the bar where the pointer is.
    headless().moveMouse(p.x, p.y);
    ASSERT_TRUE(waitFor([&] {
      POINT now{};
      GetCursorPos(&now);
      return now.x == p.x && now.y == p.y;
    }));
  }
  /// The visible menu window of a running loop, or null.
  static HWND openMenu() {
    // "#32768" is the Windows class of popup menu windows; a menu window can exist while hidden,
    // so only a visible one counts as open.
    HWND menu = FindWindowW(u"#32768", nullptr);
    return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
  }

  // The drawer and the listeners are declared first so that they outlive the window, whose
  // thread may still paint the bar or tell it of events while the window goes.
  GridMenuDrawer drawer;
  std::atomic<int32_t> selected{-1};
  std::atomic<int> opened{0};
  MenuEx* bar = nullptr;
  // The listener ignores its argument and asks the bar which command was chosen; selected stays -1
  // until some choice arrives.
  Listener selection{[this](int32_t) { selected = bar->getSelectedId(); }};
  // Only open notifications carrying id 1 are counted, so opened is the number of drop-downs the
  // bar announced.
  Listener opening{[this](int32_t id) { opened += id == 1 ? 1 : 0; }};
  ShownWindow window;
  Box* root = nullptr;
};

TEST_F(MenuBar, HitsEntriesOnlyAndLetsClicksBetweenThemThrough) {
  attach();
  const HWND handle = bar->GetSafeHwnd();
  pointAt(middleOf(1));
  EXPECT_EQ(bar->hitTest(), 1);
  POINT p = middleOf(1);
  // Over an entry the bar claims the pointer as client area.
  EXPECT_EQ(SendMessageW(handle, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTCLIENT);
  RECT window;
  GetWindowRect(handle, &window);
  pointAt(POINT{window.right - 3, p.y});
  EXPECT_EQ(bar->hitTest(), -1);
  // Right of the last entry (Go ends near x 112 of 300) the bar answers HTTRANSPARENT, so the
  // click falls through to the window beneath.
  EXPECT_EQ(SendMessageW(handle, WM_NCHITTEST, 0, MAKELPARAM(window.right - 3, p.y)),
            HTTRANSPARENT);

  // The pointer has not moved: it still sits 3 pixels inside the right edge, where Go now stands.
  bar->setLastEntryAtRight(true);
  EXPECT_EQ(bar->hitTest(), 2) << "the last entry stands against the right edge";
  pointAt(middleOf(2));
  EXPECT_EQ(bar->hitTest(), -1) << "and no longer where it was laid out";

  bar->setComboStyle(true);
  // The bottom right corner lies outside every laid-out rectangle, yet in combo style it still
  // hits entry 0.
  pointAt(POINT{window.right - 3, window.bottom - 2});
  EXPECT_EQ(bar->hitTest(), 0) << "in combo style the whole bar is the first entry";
  pointAt(POINT{window.right + 5, p.y});
  EXPECT_EQ(bar->hitTest(), -1);
}

TEST_F(MenuBar, APressOpensTheDropDownBelowItsEntryAndTellsTheOpenListenersFirst) {
  attach();
  // With scriptRun the menu loop stays up until the test posts WM_CLOSE to it, so the drop-down
  // can be measured.
  headless().scriptRun();
  pointAt(middleOf(1));
  headless().pressButton(WM_LBUTTONDOWN);
  ASSERT_TRUE(waitFor([] { return openMenu() != nullptr; }));
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(bar->isDropDownOpen());
  RECT menu, window;
  GetWindowRect(openMenu(), &menu);
  GetWindowRect(bar->GetSafeHwnd(), &window);
  const RECT entryRect = bar->getEntryRect(1);
  // The drop-down's top left corner is the entry's bottom left in screen coordinates: View at 44
  // to 88 in a bar at screen x 100 opens at x 144.
  EXPECT_EQ(menu.left, window.left + entryRect.left);
  EXPECT_EQ(menu.top, window.top + entryRect.bottom);
  // While the drop-down is open the bar paints View as the hot entry.
  EXPECT_EQ(drawer.lastHot, 1);

  headless().releaseButton(WM_LBUTTONUP);
  PostMessageW(openMenu(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(waitFor([&] { return !bar->isDropDownOpen(); }));
  settle(bar->GetSafeHwnd());
  EXPECT_EQ(bar->getHotIndex(), -1);
  // The release went to the menu loop, not the bar, yet the bar must not stay pressed or keep the
  // mouse captured.
  EXPECT_FALSE(bar->isPressed()) << "the loop took the release; the press is over";
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MenuBar, TheLastEntryAtTheRightOpensItsDropDownThere) {
  // Help becomes a fourth entry, the one moved against the right edge.
  bar->addMenu(dropDown(u"Help", 70));
  bar->setLastEntryAtRight(true);
  attach();
  headless().scriptRun();
  pointAt(middleOf(3, true));
  headless().pressButton(WM_LBUTTONDOWN);
  ASSERT_TRUE(waitFor([] { return openMenu() != nullptr; }));
  RECT menu, window;
  GetWindowRect(openMenu(), &menu);
  GetWindowRect(bar->GetSafeHwnd(), &window);
  const RECT help = bar->getEntryRect(3);
  // The drop-down opens under where Help is shown, not where it was laid out: a 40-pixel-wide Help
  // in a bar ending at screen x 400 opens at x 360.
  EXPECT_EQ(menu.left, window.right - (help.right - help.left));
  EXPECT_EQ(menu.top, window.top + help.bottom);
  headless().releaseButton(WM_LBUTTONUP);
  PostMessageW(openMenu(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(waitFor([&] { return !bar->isDropDownOpen(); }));
}

TEST_F(MenuBar, APressSoonAfterAClosingOpensNothingAndALaterOneOpens) {
  // The tick clock stands still but for the test's moves.
  constexpr ULONGLONG kStart = 10'000'000'000;
  // The guard compares tick times, so with the clock frozen every closing and press happens at a
  // time the test chooses.
  headless().setClock(kStart);
  attach();
  pointAt(middleOf(0));
  // scriptCancel answers the next menu loop by closing it at once without a choice, which records
  // a closing time.
  headless().scriptCancel();
  headless().click(middleOf(0).x, middleOf(0).y);
  ASSERT_TRUE(waitFor([&] { return opened.load() == 1 && !bar->isDropDownOpen(); }));
  EXPECT_EQ(bar->getLastCloseTime(), static_cast<int64_t>(kStart));

  // Exactly kReopenGuardMs after the closing still lies inside the guard, so that press is taken
  // as the one that closed the drop-down.
  headless().advanceClock(MenuEx::kReopenGuardMs);
  headless().click(middleOf(0).x, middleOf(0).y);
  ASSERT_TRUE(idle(bar->GetSafeHwnd()));
  EXPECT_EQ(opened, 1) << "the press that closed the drop-down opens nothing";

  // One millisecond past the guard the press opens again, and that second closing happens at
  // kStart plus the guard plus 1.
  headless().advanceClock(1);
  headless().click(middleOf(0).x, middleOf(0).y);
  ASSERT_TRUE(waitFor([&] { return opened.load() == 2 && !bar->isDropDownOpen(); }));
  EXPECT_EQ(bar->getLastCloseTime(), static_cast<int64_t>(kStart + MenuEx::kReopenGuardMs + 1));

  // A clock set back leaves the last closing in the future: the guard does not hold for that.
  headless().setClock(kStart - 3'600'000);
  settle(bar->GetSafeHwnd());
  headless().click(middleOf(1).x, middleOf(1).y);
  ASSERT_TRUE(waitFor([&] { return opened.load() == 3; }));
}

TEST_F(MenuBar, APressRightAfterAChoiceOpensTheDropDownAgain) {
  // The tick clock stands still: every press comes within the guard's time of the last closing.
  headless().setClock(10'000'000'000);
  attach();
  pointAt(middleOf(0));
  // A choice, which a command's dialog may follow and be gone again within that time.
  headless().scriptMenuItem(41);
  headless().click(middleOf(0).x, middleOf(0).y);
  ASSERT_TRUE(waitFor([&] { return selected.load() == 41 && !bar->isDropDownOpen(); }));
  headless().scriptCancel();
  // This press comes at the same tick as the choice's closing but still opens, because a choice,
  // not a press, closed that drop-down.
  headless().click(middleOf(0).x, middleOf(0).y);
  ASSERT_TRUE(idle(bar->GetSafeHwnd()));
  EXPECT_EQ(opened, 2) << "no press closed the drop-down the choice closed";
  // That drop-down closed without a choice: a press now is the one that closed it.
  headless().click(middleOf(0).x, middleOf(0).y);
  ASSERT_TRUE(idle(bar->GetSafeHwnd()));
  EXPECT_EQ(opened, 2);
}

TEST_F(MenuBar, ACommandEntryFiresOnReleaseOverItOnly) {
  attach();
  // Go (command 900) has no drop-down, so pressing it only marks the bar pressed.
  pointAt(middleOf(2));
  headless().pressButton(WM_LBUTTONDOWN);
  ASSERT_TRUE(waitFor([&] { return bar->isPressed(); }));
  EXPECT_EQ(selected, -1) << "not on the press";
  headless().releaseButton(WM_LBUTTONUP);
  ASSERT_TRUE(waitFor([&] { return selected.load() == 900; }));
  EXPECT_FALSE(bar->isDropDownOpen());
  EXPECT_EQ(opened, 0);

  selected = -1;
  // The pointer still rests on Go when the button goes down; it leaves before the release.
  headless().pressButton(WM_LBUTTONDOWN);
  RECT window;
  GetWindowRect(bar->GetSafeHwnd(), &window);
  pointAt(POINT{window.right - 3, middleOf(2).y});
  headless().releaseButton(WM_LBUTTONUP);
  ASSERT_TRUE(waitFor([&] { return !bar->isPressed(); }));
  // A release off the entry ends the press without a choice and leaves no entry hot.
  EXPECT_EQ(selected, -1) << "released elsewhere";
  EXPECT_EQ(bar->getHotIndex(), -1);
}

TEST_F(MenuBar, TheOpenDropDownSlidesToTheNextAndOntoACommandEntry) {
  attach();
  // Two runs are scripted, one for File's drop-down and one for View's after the slide.
  headless().scriptRun();
  headless().scriptRun();
  pointAt(middleOf(0));
  headless().pressButton(WM_LBUTTONDOWN);
  ASSERT_TRUE(waitFor([] { return openMenu() != nullptr; }));
  headless().releaseButton(WM_LBUTTONUP);
  const HWND first = openMenu();

  // No click: the 10 ms timer sees the pointer on View.
  pointAt(middleOf(1));
  ASSERT_TRUE(waitFor([&] { return opened.load() == 2 && openMenu() != nullptr; }));
  EXPECT_EQ(bar->getHotIndex(), 1);
  EXPECT_FALSE(IsWindow(first)) << "the first drop-down closed";
  RECT menu, window;
  GetWindowRect(openMenu(), &menu);
  GetWindowRect(bar->GetSafeHwnd(), &window);
  EXPECT_EQ(menu.left, window.left + bar->getEntryRect(1).left);

  // Reaching a command entry closes the open drop-down, yet the bar keeps Go hot in menu mode and
  // chooses nothing.
  pointAt(middleOf(2));
  ASSERT_TRUE(waitFor([] { return FindWindowW(u"#32768", nullptr) == nullptr; }));
  ASSERT_TRUE(waitFor([&] { return bar->getHotIndex() == 2; }));
  EXPECT_EQ(opened, 2);
  EXPECT_TRUE(bar->isDropDownOpen()) << "the bar stays in menu mode on the command entry";
  EXPECT_EQ(selected, -1);
}

TEST_F(MenuBar, ACommandChosenInADropDownReachesTheBarsListeners) {
  // Tools becomes a fourth entry whose lines carry 60 and 61.
  PopupMenu* view = dropDown(u"Tools", 60);
  std::atomic<int> viewHeard{0};
  Listener viewListener([&](int32_t) { ++viewHeard; });
  view->addSelectionListener(&viewListener);
  bar->addMenu(view);
  attach();
  headless().scriptMenuItem(61);
  headless().click(middleOf(3).x, middleOf(3).y);
  ASSERT_TRUE(waitFor([&] { return selected.load() == 61; }));
  // The popup's own listener never hears the choice made through the bar.
  EXPECT_EQ(viewHeard, 0) << "the bar owns the popup: its listeners hear the choice";
  // contains looks at command ids of both drop-down lines and bar entries: 41 in File and 900 for
  // Go are found, while 42 belongs to no line.
  EXPECT_TRUE(bar->contains(41));
  EXPECT_TRUE(bar->contains(900));
  EXPECT_FALSE(bar->contains(42));
}

TEST(MenuBarLanguage, ALanguageChangeReadsTheTextsAgainAndTellsTheLanguageListeners) {
  // Both words come from localized entries, so the bar must read them again when the language
  // changes.
  s::lang::Localizer* localizer = englishAndGerman(
      u"<entry id=\"609\"><eng>View</eng><deu>Ansicht</deu></entry>"
      u"<entry id=\"701\"><eng>About</eng><deu>Info</deu></entry>");
  {
    ShownWindow window;
    window->setLocalizer(localizer);
    Box* root = Box::take();
    window->add(root);
    GridMenuDrawer drawer;
    MenuEx* bar = MenuEx::take();
    bar->setDrawer(&drawer, false);
    PopupMenu* view = PopupMenu::take();
    view->setLocalizer(localizer);
    view->setTitleId(609);
    view->add(entry(60, u"x"));
    bar->addMenu(view);
    MenuItem* about = MenuItem::take();
    about->localizer = localizer;
    about->setTextId(701);
    about->commandId = 70;
    bar->addItem(about);
    std::atomic<int> told{0};
    // Counts the language notifications that carry id 0.
    Listener language([&](int32_t id) { told += id == 0 ? 1 : 0; });
    bar->addLanguageListener(&language);
    root->add(bar);
    ASSERT_TRUE(waitFor([&] { return bar->GetSafeHwnd() != nullptr; }));
    EXPECT_EQ(std::u16string(bar->getEntryText(0)), u"View");
    const LONG englishRight = bar->getEntryRect(1).right;

    localizer->selectLanguage(u"German");
    EXPECT_EQ(std::u16string(bar->getEntryText(0)), u"Ansicht");
    EXPECT_EQ(std::u16string(bar->getEntryText(1)), u"Info");
    EXPECT_EQ(told, 1);
    // View becomes Ansicht (three characters more, +30) and About becomes Info (one fewer, -10),
    // so entry 1's right side moves by 30 - 10 pixels.
    EXPECT_EQ(bar->getEntryRect(1).right, englishRight + 30 - 10) << "measured again";
    // The bar is removed while the drawer and the language listener, both locals of this scope,
    // still exist.
    root->remove(bar, true);
  }
  // The localizer is released only after the window that used it is gone.
  localizer->release();
}

}  // namespace
