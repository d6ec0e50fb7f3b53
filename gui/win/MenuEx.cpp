// The menu bar: entries and their texts, measuring and painting through the menu drawer, hit
// testing, and the press, release and hover handling that opens and slides between drop-downs.
#include "gui/win/MenuEx.h"

#include "core/time/TickClock.h"
#include "gui/drawer/DefaultDrawers.h"
#include "gui/drawer/ISkin.h"
#include "gui/drawer/menu/IBasic.h"
#include "gui/menuitem/MenuItem.h"
#include "gui/win/PopupMenu.h"

#include <algorithm>

namespace s::gui::win {

// Takes a default menu drawer as the bar's own, then brings every field to its start values
// through reset, which the destructor runs too.
MenuEx::MenuEx() : Widget(kMenuExClass), m_ownDrawer(drawer::takeDefaultMenuDrawer()) { reset(); }

// Resetting first releases every entry and clears the listeners; only then is the bar's own drawer
// given back.
MenuEx::~MenuEx() {
  reset();
  if (m_ownDrawer != nullptr) {
    m_ownDrawer->release();
  }
}

// Puts the bar back to the state it has when just built: no entries, texts, rectangles or
// listeners, default spacing and flags, and fonts fitted to the current drawer.
void MenuEx::reset() {
  // The tracking timer lives on the native window, so it is stopped only while that window still
  // exists.
  if (handle() != nullptr && ::IsWindow(handle())) {
    ::KillTimer(handle(), kTrackTimer);
  }
  resetWidget();
  useParentBackground(false);
  m_leftInset = m_rightInset = m_topInset = m_bottomInset = 0;
  m_minWidth = m_minHeight = m_maxWidth = m_maxHeight = 0;
  // -1 marks a percent or fixed size as unset, because the size getters act on these only when
  // they are 0 or more.
  m_widthPercent = m_heightPercent = -1;
  m_fixedWidth = m_fixedHeight = -1;
  m_entryTexts.clear();
  // Both fonts start from the same reset style and then take whatever the menu drawer applies to
  // them in applyFonts.
  for (Font* font : {&m_normalFont, &m_hotFont}) {
    font->reset();
    font->setStyleCode(-2);
  }
  applyFonts();
  // Entries are released newest first; a command entry gives back its item, a drop-down entry its
  // menu.
  for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
    if (it->kind == kCommand) {
      it->item->release();
    } else {
      it->menu->release();
    }
  }
  // The entry, text and rectangle vectors are cleared together, since every entry number indexes
  // all three.
  m_entries.clear();
  m_entryRects.clear();
  m_hotIndex = -1;
  m_pressed = false;
  m_dropDownOpen = false;
  m_menuWindow = nullptr;
  m_reopen = false;
  m_closingForSwitch = false;
  m_lastCloseTime = 0;
  m_closedByChoice = false;
  m_selectionListeners.clear();
  m_selectedId = -1;
  m_languageListeners.clear();
  m_openListeners.clear();
  // Default spacing of 6 pixels across and 3 down, handed to the drawer's layout and paint.
  m_spacingX = 6;
  m_spacingY = 3;
  m_shrinkable = true;
  m_comboStyle = false;
  m_openOnHover = false;
  m_lastEntryAtRight = false;
  m_lastEntryAsLink = false;
}

// A drawer set on the widget comes first; otherwise the bar's own default drawer. The result may
// still be null, and every caller checks for that.
drawer::IMenu* MenuEx::getMenuDrawer() {
  if (getDrawer() != nullptr) {
    return getDrawer();
  }
  if (m_ownDrawer == nullptr) {
    // The skin library may have filled the hook only after this bar was built.
    m_ownDrawer = drawer::takeDefaultMenuDrawer();
  }
  return m_ownDrawer;
}

drawer::IMenu* MenuEx::drawerOfSkin(drawer::ISkin* skin) {
  // A null skin gives a null drawer.
  return skin != nullptr ? skin->getMenuDrawer() : nullptr;
}

void MenuEx::applyFonts() {
  if (drawer::IMenu* drawer = getMenuDrawer()) {
    drawer->applyToFonts(&m_normalFont, &m_hotFont);
  }
}

// A bar with no parent or no native window yet asks nothing, so settings changed before attaching
// cost no layout.
void MenuEx::relayoutParent() {
  if (getParent() != nullptr && handle() != nullptr) {
    getParent()->relayout();
  }
}

// Geometry.

int32_t MenuEx::getMinimumWidth() {
  // A shrinkable bar can be squeezed to zero width, but its height minimum still holds.
  if (m_shrinkable) {
    return 0;
  }
  // A fixed width replaces the measured one; otherwise the insets are added, e.g. insets 4 and 4
  // around a measured 120 give 128.
  return m_fixedWidth >= 0 ? m_fixedWidth : m_leftInset + m_rightInset + m_minWidth;
}

int32_t MenuEx::getMinimumHeight() {
  return m_fixedHeight >= 0 ? m_fixedHeight : m_topInset + m_bottomInset + m_minHeight;
}

// The client minimums are the same rules without the insets.
int32_t MenuEx::getMinimumClientWidth() {
  if (m_shrinkable) {
    return 0;
  }
  return m_fixedWidth >= 0 ? m_fixedWidth : m_minWidth;
}

int32_t MenuEx::getMinimumClientHeight() {
  return m_fixedHeight >= 0 ? m_fixedHeight : m_minHeight;
}

// Fixed width first, then a percent of the parent's client width, then the measured maximum. For
// example, 50 percent of a 640-wide client gives 320, and integer division makes 33 percent of 100
// give 33.
int32_t MenuEx::getMaximumWidth() {
  if (m_fixedWidth >= 0) {
    return m_fixedWidth;
  }
  if (m_widthPercent >= 0 && getParent() != nullptr) {
    return getParent()->getClientWidth() * m_widthPercent / 100;
  }
  // std::max keeps this maximum from falling below the measured minimum.
  return m_leftInset + m_rightInset + std::max(m_minWidth, m_maxWidth);
}

int32_t MenuEx::getMaximumHeight() {
  if (m_fixedHeight >= 0) {
    return m_fixedHeight;
  }
  if (m_heightPercent >= 0 && getParent() != nullptr) {
    return getParent()->getClientHeight() * m_heightPercent / 100;
  }
  return m_topInset + m_bottomInset + std::max(m_minHeight, m_maxHeight);
}

void MenuEx::setVisible(bool show, bool cascade) {
  // Nothing happens when the visibility does not change, so the parent is not laid out again for
  // nothing.
  if (show == isVisible()) {
    return;
  }
  Widget::setVisible(show, cascade);
  if (show) {
    // A bar shown again needs a place, so its parent lays out anew.
    relayoutParent();
  } else if (handle() != nullptr && ::IsWindow(handle())) {
    // Parked far outside its parent, so that no layout rectangle of it stays clickable.
    setLocation(-10000, 10000);
  }
}

// Settings.

void MenuEx::setFontStyleCode(int32_t code) {
  // Both fonts share the style code; the drawer then applies its look to them again before the bar
  // is painted and measured anew.
  m_normalFont.setStyleCode(code);
  m_hotFont.setStyleCode(code);
  applyFonts();
  repaint();
  remeasure();
}

// Bold and underline change text widths, so the entries are measured again.
void MenuEx::setBold(bool on) {
  m_normalFont.setBold(on);
  m_hotFont.setBold(on);
  remeasure();
}

void MenuEx::setUnderline(bool on) {
  m_normalFont.setUnderline(on);
  m_hotFont.setUnderline(on);
  remeasure();
}

// Percent and fixed sizes exclude each other: setting one clears the other to -1, and the parent
// lays out again because the maximum changed.
void MenuEx::setWidthPercent(int32_t percent) {
  m_widthPercent = percent;
  m_fixedWidth = -1;
  relayoutParent();
}

void MenuEx::setHeightPercent(int32_t percent) {
  m_heightPercent = percent;
  m_fixedHeight = -1;
  relayoutParent();
}

void MenuEx::setFixedWidth(int32_t width) {
  m_fixedWidth = width;
  m_widthPercent = -1;
  relayoutParent();
}

void MenuEx::setFixedHeight(int32_t height) {
  m_fixedHeight = height;
  m_heightPercent = -1;
  relayoutParent();
}

// Insets enter the minimum and maximum sizes, so the entries are measured again.
void MenuEx::setLeftInset(int32_t inset) {
  m_leftInset = inset;
  remeasure();
}

void MenuEx::setRightInset(int32_t inset) {
  m_rightInset = inset;
  remeasure();
}

void MenuEx::setTopInset(int32_t inset) {
  m_topInset = inset;
  remeasure();
}

void MenuEx::setBottomInset(int32_t inset) {
  m_bottomInset = inset;
  remeasure();
}

void MenuEx::setHorizontalInsets(int32_t inset) {
  m_leftInset = m_rightInset = inset;
  remeasure();
}

void MenuEx::setVerticalInsets(int32_t inset) {
  m_topInset = m_bottomInset = inset;
  remeasure();
}

void MenuEx::setEntrySpacing(int32_t x, int32_t y) {
  m_spacingX = x;
  m_spacingY = y;
  remeasure();
}

// Turning combo style on makes both fonts bold; turning it off leaves them bold.
void MenuEx::setComboStyle(bool on) {
  m_comboStyle = on;
  if (on) {
    m_normalFont.setBold(true);
    m_hotFont.setBold(true);
  }
  remeasure();
}

// Entries.

const WCHAR* MenuEx::textOf(const Entry& entry) {
  // A command entry shows its item's text and a drop-down its menu title. A null text becomes an
  // empty string, so no stored text is null.
  const WCHAR* text = entry.kind == kCommand ? entry.item->getText() : entry.menu->getTitle();
  return text != nullptr ? text : u"";
}

// A null item is ignored. The entry, a copy of its text and an empty rectangle are pushed together
// so the three vectors keep one length, and remeasure then fills the rectangles.
void MenuEx::addItem(menuitem::MenuItem* item) {
  if (item == nullptr) {
    return;
  }
  m_entries.push_back(Entry{kCommand, item, nullptr});
  m_entryTexts.emplace_back(textOf(m_entries.back()));
  m_entryRects.push_back(RECT{0, 0, 0, 0});
  remeasure();
}

void MenuEx::addMenu(PopupMenu* menu) {
  if (menu == nullptr) {
    return;
  }
  m_entries.push_back(Entry{kDropDown, nullptr, menu});
  m_entryTexts.emplace_back(textOf(m_entries.back()));
  m_entryRects.push_back(RECT{0, 0, 0, 0});
  remeasure();
}

// An index out of range gives null. The pointer stays valid only until the texts are refreshed.
const WCHAR* MenuEx::getEntryText(int32_t index) const {
  return index >= 0 && index < getEntryCount() ? m_entryTexts[static_cast<size_t>(index)].c_str()
                                               : nullptr;
}

// An index out of range gives an empty rectangle.
RECT MenuEx::getEntryRect(int32_t index) const {
  return index >= 0 && index < getEntryCount() ? m_entryRects[static_cast<size_t>(index)]
                                               : RECT{0, 0, 0, 0};
}

// The texts are copies, so after an item text or title changes they are copied in again, measured,
// since widths follow the text, and painted.
void MenuEx::refreshTexts() {
  for (size_t i = 0; i < m_entries.size(); ++i) {
    m_entryTexts[i] = textOf(m_entries[i]);
  }
  remeasure();
  repaint();
}

// Like refreshTexts, except that language listeners hear event 0 once the new texts are in place
// and before the bar is measured again.
void MenuEx::onLanguageChanged() {
  for (size_t i = 0; i < m_entries.size(); ++i) {
    m_entryTexts[i] = textOf(m_entries[i]);
  }
  tell(m_languageListeners, 0);
  remeasure();
  repaint();
}

bool MenuEx::contains(int32_t commandId) {
  // A separator never matches; a drop-down searches its own menu.
  return std::any_of(m_entries.begin(), m_entries.end(), [commandId](const Entry& entry) {
    return entry.kind == kCommand ? !entry.item->separator && entry.item->commandId == commandId
                                  : entry.menu->contains(commandId);
  });
}

bool MenuEx::isChecked(int32_t commandId) {
  // Only drop-down menus can answer that a command is checked; a command entry on the bar itself
  // never counts as checked.
  return std::any_of(m_entries.begin(), m_entries.end(), [commandId](const Entry& entry) {
    return entry.kind == kDropDown && entry.menu->isChecked(commandId);
  });
}

void MenuEx::setChecked(int32_t commandId, bool checked) {
  for (const Entry& entry : m_entries) {
    // Stops at the first drop-down whose setChecked reports that it holds the command.
    if (entry.kind == kDropDown && entry.menu->setChecked(commandId, checked)) {
      return;
    }
  }
}

// Listeners.

void MenuEx::tell(const std::vector<events::IEventListener*>& listeners, int32_t eventId) {
  // A listener may add another; it hears the next event.
  const size_t count = listeners.size();
  for (size_t i = 0; i < count && i < listeners.size(); ++i) {
    listeners[i]->onEvent(this, eventId);
  }
}

void MenuEx::addSelectionListener(events::IEventListener* listener) {
  // A null listener is dropped. Duplicates are kept, so a listener added twice hears each event
  // twice.
  if (listener != nullptr) {
    m_selectionListeners.push_back(listener);
  }
}

void MenuEx::addLanguageListener(events::IEventListener* listener) {
  if (listener != nullptr) {
    m_languageListeners.push_back(listener);
  }
}

void MenuEx::addOpenListener(events::IEventListener* listener) {
  if (listener != nullptr) {
    m_openListeners.push_back(listener);
  }
}

void MenuEx::select(int32_t commandId) {
  // The chosen command is stored before the listeners hear event 0, so they can read it back.
  m_selectedId = commandId;
  tell(m_selectionListeners, 0);
}

// Measuring and painting.

std::vector<const WCHAR*> MenuEx::textPointers() const {
  // The pointers point into m_entryTexts and hold only while those strings stay unchanged, so they
  // are built afresh for each layout or paint.
  std::vector<const WCHAR*> texts;
  texts.reserve(m_entryTexts.size());
  for (const std::u16string& text : m_entryTexts) {
    texts.push_back(text.c_str());
  }
  return texts;
}

void MenuEx::measure() {
  // The sizes are zeroed first, so a bar with no drawer is measured as 0 by 0.
  m_minWidth = m_minHeight = m_maxWidth = m_maxHeight = 0;
  drawer::IMenu* drawer = getMenuDrawer();
  if (drawer != nullptr) {
    const std::vector<const WCHAR*> texts = textPointers();
    // One empty rectangle per entry is laid out before the drawer places the entries.
    m_entryRects.assign(m_entries.size(), RECT{0, 0, 0, 0});
    drawer->layout(handle(), texts.data(), m_entryRects.data(), getEntryCount(), &m_normalFont,
                   m_minWidth, m_minHeight, m_maxWidth, m_maxHeight, m_spacingX, m_spacingY,
                   m_comboStyle);
  }
  setMeasuredSize(m_minWidth, m_minHeight);
}

void MenuEx::paintDrawer(CDC* dc, int32_t width, int32_t height) {
  drawer::IMenu* drawer = getMenuDrawer();
  if (drawer == nullptr) {
    return;
  }
  const std::vector<const WCHAR*> texts = textPointers();
  // Entries look pressed while a drop-down is open or while the left button is held down at paint
  // time.
  const bool pressedLook = m_dropDownOpen || ::GetAsyncKeyState(VK_LBUTTON) < 0;
  // The drawer paints inside the insets: a 200-wide bar with left and right insets of 4 spans 4 to
  // 196.
  drawer->paint(dc, m_leftInset, m_topInset, width - m_rightInset, height - m_bottomInset,
                texts.data(), m_entryRects.data(), getEntryCount(), &m_normalFont, &m_hotFont,
                m_spacingX, m_spacingY, m_hotIndex, pressedLook, m_comboStyle, m_lastEntryAtRight,
                m_lastEntryAsLink);
}

// Pointer.

int32_t MenuEx::hitTest() {
  if (handle() == nullptr || m_entries.empty()) {
    return -1;
  }
  // The point starts far outside the bar, so a failed cursor or window lookup hits no entry;
  // otherwise it becomes relative to the bar's window.
  POINT p{-32767, -32767};
  POINT cursor;
  RECT window;
  if (::GetCursorPos(&cursor) && ::GetWindowRect(handle(), &window)) {
    p = POINT{cursor.x - window.left, cursor.y - window.top};
  }
  if (m_comboStyle) {
    // In combo style the whole bar is entry 0, with its edges counted as inside.
    return p.x >= 0 && p.x <= getWidth() && p.y >= 0 && p.y <= getHeight() ? 0 : -1;
  }
  const int32_t count = getEntryCount();
  for (int32_t i = 0; i < count; ++i) {
    RECT r = m_entryRects[static_cast<size_t>(i)];
    // The last entry is shifted so that its right edge meets the bar's right edge. With a 300-wide
    // bar and a rectangle from 250 to 280, it moves by 20 to span 270 to 300, the same shift
    // openDropDown uses.
    if (m_lastEntryAtRight && i == count - 1) {
      ::OffsetRect(&r, getWidth() - r.right, 0);
    }
    if (::PtInRect(&r, p)) {
      return i;
    }
  }
  return -1;
}

bool MenuEx::hotIsDropDown() const {
  return m_hotIndex >= 0 && m_hotIndex < getEntryCount() &&
         m_entries[static_cast<size_t>(m_hotIndex)].kind == kDropDown;
}

void MenuEx::setHot(int32_t index) {
  m_hotIndex = index;
  // The bar is invalidated and painted at once, so the highlight changes before the next message
  // is handled.
  if (handle() != nullptr) {
    // The whole bar is painted again: the drawer lays the entries out together.
    ::InvalidateRect(handle(), nullptr, TRUE);
    ::UpdateWindow(handle());
  }
}

void MenuEx::capture() {
  // Capture is taken only when the bar does not already have it.
  if (handle() != nullptr && ::GetCapture() != handle()) {
    ::SetCapture(handle());
  }
}

void MenuEx::onMouseMove() {
  // Over an entry the bar keeps the capture and, on a new entry, moves the highlight. Off all
  // entries it lets the capture go unless a press or drop-down holds it.
  const int32_t i = hitTest();
  if (i >= 0) {
    capture();
    if (i == m_hotIndex) {
      return;
    }
    // Sliding from an open drop-down: closeDropDown marks the close as a switch, and m_reopen
    // makes the running openDropDown loop show the new entry's drop-down.
    if (m_dropDownOpen && hotIsDropDown()) {
      closeDropDown();
      m_reopen = true;
    }
    setHot(i);
    // A reopen is left to that running loop, so no nested drop-down starts here; otherwise an open
    // bar, or one set to open on hover, opens the new entry.
    if ((m_dropDownOpen || m_openOnHover) && !m_reopen) {
      m_dropDownOpen = true;
      openDropDown();
    }
    return;
  }
  if (!m_pressed && !m_dropDownOpen && ::GetCapture() == handle()) {
    ::ReleaseCapture();
  }
  if (m_hotIndex == -1 || (m_dropDownOpen && hotIsDropDown())) {
    // An open drop-down keeps its entry highlighted.
    return;
  }
  setHot(-1);
}

bool MenuEx::reopenGuardOver() const {
  // A close caused by choosing a command lifts the guard at once; otherwise the guard ends only
  // after more than kReopenGuardMs.
  if (m_closedByChoice) {
    return true;
  }
  const int64_t now = time::tickMillis();
  // The tick clock never goes back on its own; a close time ahead of now (a clock that a test
  // set back) counts as long past.
  return now < m_lastCloseTime || now - m_lastCloseTime > kReopenGuardMs;
}

void MenuEx::onButtonDown() {
  // A press off every entry only closes an open drop-down. A press on an entry closes the open
  // drop-down or, once the guard is over, opens one.
  const int32_t i = hitTest();
  if (i < 0) {
    if (m_dropDownOpen) {
      m_dropDownOpen = false;
      closeDropDown();
      setHot(-1);
    }
    return;
  }
  m_pressed = true;
  capture();
  setHot(i);
  if (m_dropDownOpen) {
    m_dropDownOpen = false;
    closeDropDown();
  } else if (reopenGuardOver()) {
    // The press that closed a drop-down a moment ago reaches the bar too: it opens nothing.
    m_dropDownOpen = true;
    openDropDown();
  }
}

void MenuEx::onButtonUp() {
  // A release counts only after a press on the bar.
  if (!m_pressed) {
    return;
  }
  const int32_t i = hitTest();
  if (i >= 0) {
    capture();
    if (i != m_hotIndex) {
      setHot(i);
    }
    // m_hotIndex equals i here, because setHot has just set it.
    const Entry& entry = m_entries[static_cast<size_t>(m_hotIndex)];
    // A command entry acts on release: the capture goes, the command is selected and the highlight
    // clears. A drop-down entry stays open.
    if (entry.kind == kCommand) {
      m_dropDownOpen = false;
      ::ReleaseCapture();
      select(entry.item->commandId);
      setHot(-1);
    }
    m_pressed = false;
    return;
  }
  if (!m_dropDownOpen && ::GetCapture() == handle()) {
    ::ReleaseCapture();
  }
  if (m_hotIndex != -1) {
    setHot(-1);
  }
  m_pressed = false;
}

void MenuEx::openDropDown() {
  // Each pass shows the hot entry's drop-down. A switch to another entry runs another pass; any
  // other close ends the loop.
  while (hotIsDropDown()) {
    const size_t index = static_cast<size_t>(m_hotIndex);
    PopupMenu* menu = m_entries[index].menu;
    if (!menu->isCreated()) {
      // A drop-down without entries has no native menu to show.
      m_dropDownOpen = false;
      break;
    }
    RECT bar{0, 0, 0, 0};
    ::GetWindowRect(handle(), &bar);
    const RECT& r = m_entryRects[index];
    int32_t x = bar.left + r.left;
    if (m_lastEntryAtRight && index + 1 == m_entries.size()) {
      x = bar.left + getWidth() - (r.right - r.left);
    }
    const int32_t y = bar.top + r.bottom;
    MENUINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIM_MENUDATA;
    // The bar's window handle is stored as the native menu's data.
    info.dwMenuData = reinterpret_cast<ULONG_PTR>(handle());
    ::SetMenuInfo(menu->GetSafeHmenu(), &info);
    m_menuWindow = nullptr;
    m_reopen = false;
    m_closingForSwitch = false;
    // Open listeners hear event 1 before the menu is shown.
    tell(m_openListeners, 1);
    // The handle is kept before showing, because the bar may lose its window while the menu is up;
    // if it did, the loop returns without touching more state.
    const HWND self = handle();
    menu->popupBelow(x, y, this);
    if (handle() == nullptr || !::IsWindow(self)) {
      return;
    }
    ::KillTimer(self, kTrackTimer);
    m_menuWindow = nullptr;
    // A close that was not a switch ends the drop-down. Its time is kept for the reopen guard.
    if (!m_closingForSwitch) {
      m_lastCloseTime = time::tickMillis();
      m_closedByChoice = false;
      m_dropDownOpen = false;
      ::ReleaseCapture();
      // The menu loop took the release of a press-and-choose: the press is over unless the
      // button is still down, so the next click elsewhere is not kept by the bar.
      if (::GetAsyncKeyState(VK_LBUTTON) >= 0) {
        m_pressed = false;
      }
      setHot(-1);
      break;
    }
    capture();
    // After a switch the loop runs again only if a mouse move asked for a reopen and an entry is
    // hot.
    if (!m_reopen || m_hotIndex < 0) {
      break;
    }
  }
  m_reopen = false;
}

void MenuEx::closeDropDown() {
  // Only an open drop-down entry can be closed. Closing it is marked as a switch, so the
  // openDropDown loop carries on instead of ending.
  if (!hotIsDropDown()) {
    return;
  }
  if (handle() != nullptr) {
    ::KillTimer(handle(), kTrackTimer);
  }
  if (m_menuWindow != nullptr && ::IsWindow(m_menuWindow)) {
    m_closingForSwitch = true;
    ::SendMessageW(m_menuWindow, WM_CLOSE, 0, 0);
    m_menuWindow = nullptr;
  }
}

// Messages.

bool MenuEx::preWindowProc(LRESULT* result, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST: {
      LRESULT code = CWnd::WindowProc(message, wParam, lParam);
      // The platform's hit code is kept, except that client points over no entry become
      // transparent, so they reach what lies beneath.
      if (code == HTCLIENT && hitTest() < 0) {
        code = HTTRANSPARENT;
      }
      *result = code;
      return true;
    }
    case WM_COMMAND:
      // Only menu commands, with a high word of 0, whose id belongs to this bar are handled; all
      // others go on.
      if (HIWORD(wParam) != 0 || !contains(LOWORD(wParam))) {
        return false;
      }
      // The drop-down closed by a choice, which no press on the bar made: the next press opens a
      // drop-down however soon it comes, as one may the moment a dialog that the command shows
      // is gone.
      m_closedByChoice = true;
      select(LOWORD(wParam));
      *result = 0;
      return true;
    case WM_TIMER:
      // The tracking timer, started when a drop-down opens, sends the bar a mouse move each tick,
      // so sliding between entries keeps working while a drop-down is open.
      if (wParam != kTrackTimer) {
        return false;
      }
      ::SendMessageW(handle(), WM_MOUSEMOVE, 0, 0);
      *result = 0;
      return true;
    case WM_INITMENUPOPUP: {
      // The window found by this class name is kept as the open menu's window, which closeDropDown
      // closes with WM_CLOSE.
      const HWND menuWindow = ::FindWindowW(u"#32768", nullptr);
      if (::IsWindow(menuWindow)) {
        m_menuWindow = menuWindow;
      }
      ::SetTimer(handle(), kTrackTimer, kTrackMs, nullptr);
      *result = 0;
      return true;
    }
    // The pointer messages update the bar's state here and still go on to the platform's handling.
    case WM_MOUSEMOVE: onMouseMove(); return false;
    case WM_LBUTTONDOWN: onButtonDown(); return false;
    case WM_LBUTTONUP: onButtonUp(); return false;
    case kAttachMessage:
      // A nonzero wParam is a component that takes this bar as its parent.
      if (wParam != 0) {
        reinterpret_cast<IComponent*>(wParam)->setParent(this);
      }
      *result = 0;
      return true;
    // All other messages go to the widget's own handling.
    default: return Widget::preWindowProc(result, message, wParam, lParam);
  }
}

}  // namespace s::gui::win
