// The toolkit's top-level window: construction on its UI thread, geometry, styles, titles,
// opacity and auto-hide, settings and the calls other threads make on it.
#include "gui/win/Window.h"

#include "core/system/win/DllLocater.h"
#include "core/thread/ObjLocker.h"
#include "core/time/TickClock.h"
#include "gui/IButton.h"
#include "gui/IStatusBar.h"
#include "gui/app/AppHooks.h"
#include "gui/app/IAppWindow.h"
#include "gui/drawer/ISkin.h"
#include "gui/drawer/ISkinner.h"
#include "gui/drawer/IWindow.h"
#include "gui/layout/FlowH.h"
#include "gui/layout/Pile.h"
#include "gui/layout/Vertical.h"
#include "gui/win/ChildWindow.h"
#include "gui/win/InvisibleWindow.h"
#include "gui/win/PopupMenu.h"
#include "gui/win/UIThread.h"
#include "gui/win/WindowClass.h"
#include "imaging/win/BufferedImage.h"
#include "platform/lang/Localizer.h"
#include "platform/system/monitor/win/Monitor.h"
#include "platform/system/win/OsVersion.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <mutex>

namespace s::gui::win {

namespace {

constexpr DWORD kPollMs = 10;

/// Detaches a component the window owns outside its children and gives it back to its pool.
void giveBack(IComponent* component) {
  component->setParent(nullptr);
  if (auto* poolable = dynamic_cast<thread::IPoolable*>(component)) {
    poolable->release();
  }
}

uint32_t defaultBackground() {
  if (!system::win::osQueried) {
    system::win::queryWindowsVersion();
  }
  // Before Vista the system's face colour was darker than the light grey the window keeps.
  return system::win::osAtLeast60 ? ::GetSysColor(COLOR_BTNFACE) : 0xF0F0F0;
}

/// The process-wide lock of the working-set trim after a show or hide.
thread::ObjLocker& trimLock() {
  static thread::ObjLocker* const s_lock = new thread::ObjLocker();
  return *s_lock;
}

bool isSharedLayout(ILayoutManager* layout) {
  return layout == layout::Vertical::getShared() || layout == layout::FlowH::getShared() ||
         layout == layout::Pile::getShared();
}

RECT virtualScreen() {
  const int32_t left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int32_t top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  return RECT{left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
              top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

/// How many containers deep the tree under `component` goes, `component` counted.
int32_t containerDepth(IComponent* component) {
  int32_t deepest = 0;
  for (int32_t i = 0, n = component->getChildCount(); i < n; ++i) {
    deepest = std::max(deepest, containerDepth(component->getChild(i)));
  }
  return component->getChildCount() > 0 ? deepest + 1 : 0;
}

RECT workArea() {
  RECT work{0, 0, 0, 0};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

}  // namespace

// Runs on the creating thread. The background is set before the UI thread starts. startUiThread
// returns only once that thread has made the native windows or given up, so the handles can be
// used as soon as the constructor ends.
Window::Window() : Container(false) {
  m_backgroundColor = defaultBackground();
  // If AfxBeginThread fails, m_uiThread stays null and every handle stays null as startUiThread
  // left them.
  startUiThread();
}

Window::~Window() {
  // reset runs first, while the frame and the UI thread still exist, because it hides, closes and
  // sends messages to the frame.
  reset();
  if (hasFrame()) {
    ::SendMessageW(m_frameHandle, kDestroyMessage, 0, 0);
  }
  // UIThread::stop waits for the thread to end, within the time limit set in UIThread. It deletes
  // the thread object only if the thread ended, and it returns false if the thread was left
  // running.
  const bool ended = UIThread::stop(m_uiThread);
  m_uiThread = nullptr;
  // The owner's native window went with the frame on the UI thread; its object goes here unless
  // the thread was left running, which may still use it.
  if (ended) {
    // The owner was made by createNativeWindows on the UI thread and is deleted here on the
    // destroying thread.
    delete m_owner;
  }
  m_owner = nullptr;
  m_frameHandle = nullptr;
  m_ownerHandle = nullptr;
}

void Window::startUiThread() {
  // The handles are cleared before reset, so reset starts from a window that has no native parts
  // yet.
  m_frameHandle = nullptr;
  m_ownerHandle = nullptr;
  m_owner = nullptr;
  m_uiThread = nullptr;
  reset();
  // The new thread runs UIThread::InitInstance, which polls windowToCreate until this window is
  // handed over.
  auto* thread = static_cast<UIThread*>(
      ::AfxBeginThread(RUNTIME_CLASS(UIThread), THREAD_PRIORITY_NORMAL, 0, 0, nullptr));
  if (thread == nullptr) {
    return;
  }
  m_uiThread = thread;
  // Handing this pointer over ends the poll in InitInstance, which then calls createNativeWindows
  // on the UI thread.
  thread->windowToCreate = this;
  // Waits for InitInstance to set running (success) or failed. Nothing else bounds this wait.
  while (!thread->running && !thread->failed) {
    ::Sleep(kPollMs);
  }
}

// Runs on the UI thread, so both native windows belong to that thread and their messages are
// handled there. The invisible owner comes first because the frame is created with m_ownerHandle
// as its owner.
bool Window::createNativeWindows() {
  m_owner = new InvisibleWindow();
  if (!m_owner->create()) {
    // Returning false makes InitInstance set failed and end the thread, which releases the wait in
    // startUiThread.
    return false;
  }
  m_ownerHandle = m_owner->getHandle();
  ::ShowWindow(m_ownerHandle, SW_HIDE);
  ::UpdateWindow(m_ownerHandle);
  // A frame that fails still lets this return true. The thread then runs with m_frameHandle null,
  // and each frame call guarded by hasFrame does nothing.
  if (createFrameWindow()) {
    ::ShowWindow(m_frameHandle, SW_HIDE);
    ::UpdateWindow(m_frameHandle);
  }
  return true;
}

bool Window::createFrameWindow() {
  // Created at the system's default position, 240 by 120 pixels, and owned by the invisible
  // window. Without WS_VISIBLE it starts hidden, and callers size it later.
  if (!CreateEx(WS_EX_CLIENTEDGE, kWindowClassName, u"Window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                CW_USEDEFAULT, 240, 120, m_ownerHandle, nullptr)) {
    reportCreationFailure();
    return false;
  }
  m_frameHandle = m_hWnd;
  // A bar menu or a clipboard-viewer setting made while no frame existed is applied once the frame
  // is there.
  if (m_state.menu != nullptr) {
    ::SetMenu(m_frameHandle, menuHandleOf(m_state.menu));
  }
  if (m_state.clipboardViewer) {
    setClipboardViewer(true);
  }
  return true;
}

void Window::reset() {
  setVisible(false);
  close();
  if (m_state.trayIconShown) {
    // The pin is cleared before the icon is taken down.
    m_state.trayIconPinned = false;
    setTrayIcon(false);
  }
  // Children are removed and freed before the localizer, skinner and listeners are dropped.
  removeAll(true);
  m_children.freeAll();
  removeIcons();
  if (m_state.localizer != nullptr) {
    m_state.localizer->removeListener(this);
    m_state.localizer = nullptr;
  }
  if (m_state.skinner != nullptr) {
    m_state.skinner->removeListener(this);
    m_state.skinner = nullptr;
  }
  m_closeTriggers.freeAll();
  // m_listeners holds one list per event id; each list is emptied.
  for (col::_array::ArrayP& list : m_listeners) {
    list.freeAll();
  }
  releaseMenus();
  if (m_state.statusBar != nullptr) {
    giveBack(m_state.statusBar);
    m_state.statusBar = nullptr;
  }
  if (m_state.windowDrawer != nullptr && m_state.windowDrawerOwned) {
    m_state.windowDrawer->release();
  }
  m_state.windowDrawer = nullptr;
  unregisterAllHotKeys();
  if (m_state.clipboardViewer) {
    setClipboardViewer(false);
  }
  if (m_backBuffer != nullptr) {
    m_backBuffer->release();
    m_backBuffer = nullptr;
  }
  // The shared singleton layouts serve many windows and are never released. An owned layout goes
  // back to its pool if it is poolable.
  if (m_layout != nullptr && !isSharedLayout(m_layout)) {
    if (auto* poolable = dynamic_cast<thread::IPoolable*>(m_layout)) {
      poolable->release();
    }
  }
  m_layout = nullptr;
  // Everything the state held is given back: every setting and record starts afresh at once.
  m_state = {};
  m_title.clear();
  m_hotKeyNames.clear();
  m_closed = false;
  // The background returns to the same default the constructor set.
  m_backgroundColor = defaultBackground();
}

void Window::listen(int32_t eventId, events::IEventListener* listener) {
  if (listener != nullptr) {
    // Listeners are kept per event id, and fire tells the ones stored under that id. A null
    // listener is ignored.
    m_listeners[eventId].push(listener);
  }
}

// Each listener stored for eventId is told, with this window as the source.
void Window::fire(int32_t eventId) { notifyListeners(m_listeners[eventId], this, eventId); }

// The source's identity picks the reaction, checked in this order: the localizer, the skinner, the
// bar menu, and then any close trigger. The event id is not used.
void Window::onEvent(base::IObject* source, int32_t /*eventId*/) {
  if (source == nullptr) {
    return;
  }
  if (m_state.localizer != nullptr && source == static_cast<base::IObject*>(m_state.localizer)) {
    if (m_state.settingsRecord != nullptr) {
      // The English name of the current language pack is stored for the app, but only when a
      // settings record is attached.
      if (lang::LangPack* pack = m_state.localizer->getCurrentPack()) {
        app::appHooks().setLanguageName(m_state.settingsRecord->getAppBase(),
                                        pack->getEngName()->getCStr());
      }
    }
    // A language change rebuilds the title from its text ids and then tells the kLanguage
    // listeners.
    rebuildTitle();
    fire(kLanguage);
    return;
  }
  if (m_state.skinner != nullptr && source == static_cast<base::IObject*>(m_state.skinner)) {
    takeSkinDrawer();
    return;
  }
  // A command carried out from the bar menu may change the bar, so the bar is redrawn.
  if (m_state.menu != nullptr && source == dynamic_cast<base::IObject*>(m_state.menu)) {
    if (hasFrame()) {
      ::DrawMenuBar(m_frameHandle);
    }
    return;
  }
  // A linear search over the close triggers. The first one that is the source closes the window.
  for (uint32_t i = 0; i < m_closeTriggers.getCount(); ++i) {
    if (dynamic_cast<base::IObject*>(static_cast<IComponent*>(m_closeTriggers.getItems()[i])) ==
        source) {
      close();
      return;
    }
  }
}

// Geometry.

RECT Window::windowRect() const {
  // With no frame the rectangle stays all zero, so every size and position read from it is 0.
  RECT r{0, 0, 0, 0};
  if (hasFrame()) {
    ::GetWindowRect(m_frameHandle, &r);
  }
  return r;
}

RECT Window::clientRect() const {
  RECT r{0, 0, 0, 0};
  if (hasFrame()) {
    ::GetClientRect(m_frameHandle, &r);
  }
  return r;
}

// Screen coordinates of the frame's outer top-left corner, taken from the window rectangle.
int32_t Window::getScreenX() { return windowRect().left; }
int32_t Window::getScreenY() { return windowRect().top; }

// The edges count as inside: a point on the right or bottom edge returns true. A hidden window
// contains no point.
bool Window::containsScreenPoint(int32_t x, int32_t y) {
  if (!isVisible()) {
    return false;
  }
  const RECT r = windowRect();
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

int32_t Window::getWidth() {
  const RECT r = windowRect();
  return r.right - r.left;
}

int32_t Window::getHeight() {
  const RECT r = windowRect();
  return r.bottom - r.top;
}

int32_t Window::getClientWidth() {
  const RECT r = clientRect();
  return r.right - r.left;
}

int32_t Window::getClientHeight() {
  const RECT r = clientRect();
  // The height of a visible status bar is taken off, so the layout only sees the area above the
  // bar. For example, a 300-pixel client area with a 20-pixel bar gives 280.
  int32_t height = r.bottom - r.top;
  if (m_state.statusBar != nullptr && m_state.statusBar->isVisible()) {
    height -= m_state.statusBar->getMaximumHeight();
  }
  return height;
}

// Adds the thickness of the frame. For example, a window 800 wide with a client area 784 wide,
// given setClientWidth(600), calls setWidth(616).
void Window::setClientWidth(int32_t width) { setWidth(width + getWidth() - getClientWidth()); }

void Window::setClientHeight(int32_t height) {
  setHeight(height + getHeight() - getClientHeight());
}

// This counts the non-client area plus any visible status bar, because getClientHeight has already
// taken the bar off.
int32_t Window::getFrameHeight() { return getHeight() - getClientHeight(); }

void Window::setLocation(int32_t x, int32_t y) {
  if (hasFrame()) {
    ::SetWindowPos(m_frameHandle, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | showFlag());
  }
}

void Window::setSize(int32_t width, int32_t height) {
  // undoAutoHide puts a shrunk window's saved size back and forgets it first. That way the size
  // set here is not replaced by a later restore.
  undoAutoHide();
  if (hasFrame()) {
    ::SetWindowPos(m_frameHandle, nullptr, 0, 0, width, height,
                   SWP_NOMOVE | SWP_NOZORDER | showFlag());
  }
}

void Window::setBounds(int32_t x, int32_t y, int32_t width, int32_t height) {
  undoAutoHide();
  if (hasFrame()) {
    ::SetWindowPos(m_frameHandle, nullptr, x, y, width, height, SWP_NOZORDER | showFlag());
  }
}

int32_t Window::getMinimumWidth() {
  // A negative value means unset. The order is: an explicit minimum, then a fixed width, then 0
  // for an empty window, then the children's minimum plus the frame.
  if (m_state.minWidth >= 0) {
    return m_state.minWidth;
  }
  if (m_state.fixedWidth >= 0) {
    return m_state.fixedWidth;
  }
  if (m_children.getCount() == 0) {
    return 0;
  }
  // For example, a widest child minimum of 300 and a frame thickness of 16 give 316.
  return getMinimumClientWidth() + getWidth() - getClientWidth();
}

int32_t Window::getMinimumHeight() {
  if (m_state.minHeight >= 0) {
    return m_state.minHeight;
  }
  if (m_state.fixedHeight >= 0) {
    return m_state.fixedHeight;
  }
  if (m_children.getCount() == 0) {
    return 0;
  }
  return getMinimumClientHeight() + getHeight() - getClientHeight();
}

int32_t Window::getMinimumClientWidth() {
  if (m_state.fixedWidth >= 0) {
    // A fixed width covers the whole window, so the frame thickness is taken off to get the client
    // share.
    return m_state.fixedWidth - (getWidth() - getClientWidth());
  }
  // Each dimension takes the largest minimum of a single child, not a sum, whatever the layout
  // does with the children.
  int32_t widest = 0;
  for (int32_t i = 0, n = getChildCount(); i < n; ++i) {
    widest = std::max(widest, getChild(i)->getMinimumWidth());
  }
  return widest;
}

int32_t Window::getMinimumClientHeight() {
  if (m_state.fixedHeight >= 0) {
    return m_state.fixedHeight - (getHeight() - getClientHeight());
  }
  int32_t highest = 0;
  for (int32_t i = 0, n = getChildCount(); i < n; ++i) {
    highest = std::max(highest, getChild(i)->getMinimumHeight());
  }
  return highest;
}

int32_t Window::getMaximumWidth() {
  if (m_state.fixedWidth >= 0) {
    return m_state.fixedWidth;
  }
  // Uses the work area of the monitor the window rectangle falls on. If no monitor is found, it
  // falls back to the width of the primary screen.
  const RECT r = windowRect();
  const auto* monitor =
      system::monitor::win::findMonitor(r.left, r.top, r.right - r.left, r.bottom - r.top);
  return monitor != nullptr ? monitor->getWorkWidth() : ::GetSystemMetrics(SM_CXSCREEN);
}

int32_t Window::getMaximumHeight() {
  if (m_state.fixedHeight >= 0) {
    return m_state.fixedHeight;
  }
  const RECT r = windowRect();
  const auto* monitor =
      system::monitor::win::findMonitor(r.left, r.top, r.right - r.left, r.bottom - r.top);
  return monitor != nullptr ? monitor->getWorkHeight() : ::GetSystemMetrics(SM_CYSCREEN);
}

bool Window::isEnabled() { return hasFrame() && ::IsWindowEnabled(m_frameHandle) != FALSE; }

void Window::setEnabled(bool enabled) {
  if (hasFrame()) {
    ::EnableWindow(m_frameHandle, enabled ? TRUE : FALSE);
  }
}

// A null owner gives the frame back to the window's own invisible owner, so the frame always has
// one.
void Window::setOwnerWindow(HWND owner) {
  if (hasFrame()) {
    ::SetWindowLongPtrW(m_frameHandle, GWLP_HWNDPARENT,
                        reinterpret_cast<LONG_PTR>(owner != nullptr ? owner : m_ownerHandle));
  }
}

void Window::center() {
  const RECT work = workArea();
  // Centres in the primary work area. For example, with a work width of 1920 and a window 600
  // wide, x = 660. A window 2000 wide gives -40, which is clamped to the work area's left edge.
  const int32_t x = work.left + ((work.right - work.left) - getWidth()) / 2;
  const int32_t y = work.top + ((work.bottom - work.top) - getHeight()) / 2;
  setLocation(std::max(x, static_cast<int32_t>(work.left)),
              std::max(y, static_cast<int32_t>(work.top)));
}

// Colours.

void Window::setBackgroundSystem(bool redraw) {
  // The system colour is read now. A later change of the system colour shows only after this is
  // called again.
  m_backgroundColor = ::GetSysColor(COLOR_BTNFACE);
  if (redraw && isVisible()) {
    repaint();
  }
}

void Window::setBackgroundColor(int32_t red, int32_t green, int32_t blue, bool redraw) {
  // Packs the colour with red in the low byte and blue in the third byte. Each part is masked to 8
  // bits, so red 300 becomes 44.
  m_backgroundColor = static_cast<uint32_t>(red & 0xFF) |
                      (static_cast<uint32_t>(green & 0xFF) << 8) |
                      (static_cast<uint32_t>(blue & 0xFF) << 16);
  if (redraw && isVisible()) {
    repaint();
  }
}

// Children and layout.

void Window::add(IComponent* child) {
  if (child == nullptr) {
    return;
  }
  // A status bar is no child of the layout: the window keeps it (one at a time) along its bottom.
  if (dynamic_cast<IStatusBar*>(child) != nullptr) {
    // A new bar replaces the old one, which goes back to its pool. Adding the same bar again only
    // sends it to the UI thread and lays out again.
    if (m_state.statusBar != nullptr && m_state.statusBar != child) {
      giveBack(m_state.statusBar);
    }
    m_state.statusBar = child;
    if (hasFrame()) {
      ::SendMessageW(m_frameHandle, kAddChildMessage, reinterpret_cast<WPARAM>(child), 0);
    }
    doLayout();
    return;
  }
  // An ordinary child joins the list the layout walks. Then the UI thread is told through
  // kAddChildMessage, and everything is laid out again.
  m_children.push(child);
  if (hasFrame()) {
    ::SendMessageW(m_frameHandle, kAddChildMessage, reinterpret_cast<WPARAM>(child), 0);
  }
  doLayout();
}

void Window::remove(IComponent* child, bool destroy) {
  // The status bar is handled here, never by IWindow::remove. Whatever `destroy` says, it is
  // detached and given back to its pool.
  if (child != nullptr && child == m_state.statusBar) {
    m_state.statusBar = nullptr;
    giveBack(child);
    doLayout();
    return;
  }
  IWindow::remove(child, destroy);
}

void Window::beginBatch() {
  // Only the direct children are told to begin a batch. endBatch matches this.
  for (int32_t i = 0, n = getChildCount(); i < n; ++i) {
    getChild(i)->beginBatch();
  }
}

void Window::endBatch() {
  for (int32_t i = 0, n = getChildCount(); i < n; ++i) {
    getChild(i)->endBatch();
  }
}

void Window::doLayout() {
  // getLayout never returns null: without a layout of its own, the window uses the shared vertical
  // one.
  getLayout()->layout(this);
  // The children had the client area above the bar (getClientHeight); the bar takes the rest.
  if (m_state.statusBar != nullptr && m_state.statusBar->isVisible()) {
    const RECT client = clientRect();
    const int32_t height = m_state.statusBar->getMaximumHeight();
    // The bar sits along the bottom of the client area. For example, a client area 400 high and a
    // bar 22 high put the bar at y = 378, across the full width.
    m_state.statusBar->setLocation(0, client.bottom - client.top - height);
    m_state.statusBar->setSizeWithinLimits(client.right - client.left, height);
  }
}

ILayoutManager* Window::getLayout() {
  return m_layout != nullptr ? m_layout : layout::Vertical::getShared();
}

void Window::setLayout(ILayoutManager* layout) {
  // The old layout is released only if it differs from the new one and is not shared, so setting
  // the same layout twice keeps it alive.
  if (m_layout != nullptr && m_layout != layout && !isSharedLayout(m_layout)) {
    if (auto* poolable = dynamic_cast<thread::IPoolable*>(m_layout)) {
      poolable->release();
    }
  }
  m_layout = layout;
}

void Window::repaintRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (isVisible()) {
    // Converts the width and height to the right and bottom edges. RDW_UPDATENOW makes the frame
    // paint before the call returns. A hidden window is skipped.
    const RECT r{x, y, x + width, y + height};
    ::RedrawWindow(m_frameHandle, &r, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
  }
}

void Window::repaint() {
  if (isVisible()) {
    ::RedrawWindow(m_frameHandle, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
  }
}

// Closing and activation.

void Window::close() {
  // With minimise-to-tray on, the window is marked as in the tray before WM_CLOSE goes out.
  // SendMessageW then blocks until the UI thread has handled the close.
  if (m_state.minimizeToTray && !m_state.inTray) {
    m_state.inTray = true;
  }
  if (hasFrame()) {
    ::SendMessageW(m_frameHandle, WM_CLOSE, 0, 0);
  }
}

void Window::waitUntilClosed() {
  // Without a frame nothing can ever close the window: waiting would never end.
  while (!m_closed && hasFrame() && ::IsWindow(m_frameHandle)) {
    ::Sleep(kPollMs);
  }
}

void Window::setActive(bool active) {
  if (active) {
    // The window is made topmost for a moment so SetForegroundWindow can bring it forward.
    // Afterwards the earlier on-top setting is restored.
    const bool wasOnTop = m_state.keepOnTop;
    setKeepOnTop(true);
    if (hasFrame()) {
      ::SetForegroundWindow(m_frameHandle);
    }
    if (!wasOnTop) {
      setKeepOnTop(false);
    }
    m_state.active = true;
    // A zero time stamp marks an active window.
    m_state.lastDeactivationMs = 0;
    return;
  }
  if (hasFrame()) {
    ::SendMessageW(m_frameHandle, WM_ACTIVATE, WA_INACTIVE, 0);
  }
  // The time is stamped only when the window goes from active to inactive, so repeated calls keep
  // the first time.
  if (m_state.active) {
    m_state.lastDeactivationMs = time::tickMillis();
    m_state.active = false;
  }
}

bool Window::isMinimized() { return hasFrame() && ::IsIconic(m_frameHandle) != FALSE; }

void Window::minimize() {
  undoAutoHide();
  if (hasFrame()) {
    ::ShowWindow(m_frameHandle, SW_MINIMIZE);
  }
}

bool Window::isMaximized() { return hasFrame() && ::IsZoomed(m_frameHandle) != FALSE; }

void Window::maximize() {
  undoAutoHide();
  if (hasFrame()) {
    ::ShowWindow(m_frameHandle, SW_MAXIMIZE);
  }
}

void Window::restore() {
  // Coming out of the maximised state is recorded in the settings, so the next show does not
  // maximise again.
  if (isMaximized() && m_state.settingsRecord != nullptr) {
    m_state.settingsRecord->setMaximized(false);
  }
  // A window hidden in the tray is shown and brought forward. Its tray icon is removed unless
  // keepTrayIcon asks to keep it.
  if (m_state.inTray) {
    setVisible(true);
    if (hasFrame()) {
      ::SetForegroundWindow(m_frameHandle);
    }
    m_state.inTray = false;
    if (!m_state.keepTrayIcon) {
      setTrayIcon(false);
    }
  }
  if (hasFrame()) {
    ::ShowWindow(m_frameHandle, SW_RESTORE);
  }
}

void Window::showNormal() {
  if (hasFrame()) {
    ::ShowWindow(m_frameHandle, SW_SHOWNORMAL);
  }
}

void Window::hideToTray() {
  if (m_state.inTray) {
    return;
  }
  // Minimises first. The window is hidden and marked as in the tray only if a tray icon could be
  // shown.
  minimize();
  if (hasFrame() && !m_state.trayIconShown) {
    setTrayIcon(true);
  }
  // Without a tray icon a hidden window could not be reached again: it stays minimised in the
  // taskbar instead.
  if (m_state.trayIconShown) {
    setVisible(false);
    m_state.inTray = true;
  }
}

// Styles.

void Window::changeStyle(DWORD remove, DWORD add) {
  if (hasFrame()) {
    // SWP_FRAMECHANGED makes the system recompute the non-client area at once, so a style change
    // shows without a resize.
    CWnd::ModifyStyle(m_frameHandle, remove, add, SWP_FRAMECHANGED);
  }
}

void Window::changeExStyle(DWORD remove, DWORD add) {
  if (hasFrame()) {
    CWnd::ModifyStyleEx(m_frameHandle, remove, add, SWP_FRAMECHANGED);
  }
}

void Window::setEasyDrag(bool on) {
  m_state.easyDrag = on;
  if (m_state.settingsRecord != nullptr) {
    m_state.settingsRecord->setEasyDrag(on);
  }
}

void Window::setMaximizeBox(bool on) {
  // The box setting is kept in the state, so setStandardFrame can add the boxes back as they were.
  m_state.maximizeBox = on;
  changeStyle(on ? 0 : WS_MAXIMIZEBOX, on ? WS_MAXIMIZEBOX : 0);
}

void Window::setMinimizeBox(bool on) {
  m_state.minimizeBox = on;
  changeStyle(on ? 0 : WS_MINIMIZEBOX, on ? WS_MINIMIZEBOX : 0);
}

void Window::setSystemMenu(bool on) { changeStyle(on ? 0 : WS_SYSMENU, on ? WS_SYSMENU : 0); }

void Window::setCaption(bool on) { changeStyle(on ? 0 : WS_CAPTION, on ? WS_CAPTION : 0); }

void Window::setToolWindow(bool on) {
  changeExStyle(on ? 0 : WS_EX_TOOLWINDOW, on ? WS_EX_TOOLWINDOW : 0);
}

void Window::setStandardFrame(bool on) {
  constexpr DWORD kEdges = WS_EX_STATICEDGE | WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE;
  // The boxes follow the stored settings, not the frame's current style bits.
  const DWORD boxes =
      (m_state.maximizeBox ? WS_MAXIMIZEBOX : 0) | (m_state.minimizeBox ? WS_MINIMIZEBOX : 0);
  // The standard frame is the overlapped style without its two boxes, which `boxes` adds back only
  // if enabled.
  const DWORD standard = WS_OVERLAPPEDWINDOW & ~(WS_MAXIMIZEBOX | WS_MINIMIZEBOX);
  if (on) {
    changeStyle(WS_POPUP, standard | boxes);
    changeExStyle(0, kEdges);
  } else {
    // Turning the frame off takes away every overlapped bit, boxes included, then adds popup, the
    // system menu and the enabled boxes. The edge styles go too.
    changeStyle(WS_OVERLAPPEDWINDOW, WS_POPUP | WS_SYSMENU | boxes);
    changeExStyle(kEdges, 0);
  }
}

void Window::setClientEdge(bool on) {
  changeExStyle(on ? 0 : WS_EX_CLIENTEDGE, on ? WS_EX_CLIENTEDGE : 0);
}

void Window::setShowInTaskbar(bool on) {
  m_state.showInTaskbar = on;
  changeExStyle(on ? 0 : WS_EX_APPWINDOW, on ? WS_EX_APPWINDOW : 0);
  // The hide-and-show below only happens if the window is visible.
  if (isVisible()) {
    // The taskbar follows the style only when the window appears again.
    ::ShowWindow(m_frameHandle, SW_HIDE);
    ::ShowWindow(m_frameHandle, SW_SHOW);
  }
}

void Window::setResizable(bool on) {
  m_state.resizable = on;
  changeStyle(on ? 0 : WS_THICKFRAME, on ? WS_THICKFRAME : 0);
}

// A modal state only disables or enables the frame.
void Window::setModalState(bool modal) { setEnabled(!modal); }

void Window::setKeepOnTop(bool on) {
  if (hasFrame()) {
    ::SetWindowPos(m_frameHandle, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | showFlag());
  }
  // This applies only if the window leaves the top while an auto-hide mode that works only on top
  // is on.
  if (m_state.keepOnTop && !on && (m_state.fadeMode || m_state.shrinkMode) &&
      m_state.autoHideOnlyOnTop) {
    // Auto-hide only on top: leaving the top undoes the hidden state.
    m_state.keepOnTop = false;
    // keepOnTop is cleared first so the state matches while auto-shrink is set up again with the
    // current settings. It is then set below.
    setAutoShrink(true, m_state.shrinkMode, m_state.autoHideOnlyOnTop, m_state.autoHideDelaySeconds,
                  m_state.shrinkWidth, m_state.shrinkHeight, m_state.shiftKeepsShown);
  }
  m_state.keepOnTop = on;
  // With opacity only on top, the window is fully opaque when not on top and uses the stored
  // opacity when on top.
  if (m_state.opacity != 100 && m_state.opacityOnlyOnTop) {
    applyOpacity(on ? m_state.opacity : 100);
  }
  if (m_state.settingsRecord != nullptr) {
    m_state.settingsRecord->setKeepOnTop(on);
  }
}

// Titles.

const WCHAR* Window::getTitle() {
  if (hasFrame()) {
    // Reads the frame's current text each time. The buffer has room for the terminator, and the
    // string is cut to the count the system really copied.
    const int length = ::GetWindowTextLengthW(m_frameHandle);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    const int read = ::GetWindowTextW(m_frameHandle, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(read, 0)));
    m_title.assign(text.c_str());
  }
  return m_title.getCStr();
}

void Window::setTitle(const WCHAR* title) {
  // A null title is stored as an empty one. The tray tip is updated so it shows the same text.
  m_title.assign(title != nullptr ? title : u"");
  if (hasFrame()) {
    ::SendMessageW(m_frameHandle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(m_title.getCStr()));
  }
  if (m_state.trayIconShown) {
    notifyTray(NIM_MODIFY, NIF_TIP);
  }
}

void Window::rebuildTitle() {
  // A text id of -1 means none. Without a localizer or a title id, the title is left as it is.
  if (m_state.localizer == nullptr || m_state.titleTextId == -1) {
    return;
  }
  // The localizer picks its pack (the system's language, else the first) when it has none yet.
  std::u16string title = m_state.localizer->getText(m_state.titleTextId);
  if (m_state.versionTextId != -1) {
    // The title becomes the title text, then " v", then the version text, when a version id is
    // set.
    title += u" v";
    title += m_state.localizer->getText(m_state.versionTextId);
  }
  setTitle(title.c_str());
}

void Window::setTitleId(int32_t titleId, int32_t versionId) {
  m_state.titleTextId = titleId;
  m_state.versionTextId = versionId;
  rebuildTitle();
}

void Window::setLocalizer(lang::Localizer* localizer) {
  // Only a different localizer is left. The new one is listened to, and the title is rebuilt from
  // its current pack.
  if (m_state.localizer != nullptr && m_state.localizer != localizer) {
    m_state.localizer->removeListener(this);
  }
  m_state.localizer = localizer;
  if (localizer != nullptr) {
    localizer->addListener(this);
    rebuildTitle();
  }
}

void Window::setSkinner(drawer::ISkinner* skinner) {
  // A window hears one skinner: changing skinners leaves the old one's list, so a later change
  // of the old catalogue no longer reaches a window that gave it up.
  if (m_state.skinner != nullptr && m_state.skinner != skinner) {
    m_state.skinner->removeListener(this);
  }
  m_state.skinner = skinner;
  if (skinner == nullptr) {
    return;
  }
  // The drawer is taken before the window starts listening. Later skin changes reach it through
  // onEvent.
  takeSkinDrawer();
  skinner->addListener(this);
}

void Window::takeSkinDrawer() {
  // Also called from onEvent when the skinner reports a change.
  drawer::ISkin* skin = m_state.skinner->getCurrentSkin();
  // A skinner without a current skin has no drawer to lend; the window keeps what it has.
  if (skin == nullptr) {
    return;
  }
  // The drawer belongs to the skin, so the window is told it does not own it and setWindowDrawer
  // never releases it.
  setWindowDrawer(skin->getWindowDrawer(), false);
  if (m_state.settingsRecord != nullptr && skin->getName() != nullptr) {
    m_state.settingsRecord->setSkinName(skin->getName());
  }
}

void Window::addCloseTrigger(IComponent* button) {
  // The window hears the button's clicks: a click of a close trigger closes it (onEvent).
  auto* clickable = dynamic_cast<gui::IButton*>(button);
  // A component that is not a button is ignored and never becomes a trigger.
  if (clickable != nullptr) {
    m_closeTriggers.push(button);
    clickable->addClickListener(this);
  }
}

namespace {

void releaseMenu(IPopupMenu* menu) {
  // A null or non-poolable menu is left alone.
  if (auto* poolable = dynamic_cast<thread::IPoolable*>(menu)) {
    poolable->release();
  }
}

}  // namespace

HMENU Window::menuHandleOf(IPopupMenu* menu) {
  // Only a menu that is a CMenu has a native handle. Any other gives null, and SetMenu with null
  // takes the bar away.
  auto* native = dynamic_cast<CMenu*>(menu);
  return native != nullptr ? native->GetSafeHmenu() : nullptr;
}

void Window::setMenu(IPopupMenu* menu) {
  // Setting the current menu again does nothing, so it is neither listened to twice nor released.
  if (menu == m_state.menu) {
    return;
  }
  IPopupMenu* previous = m_state.menu;
  m_state.menu = menu;
  if (menu != nullptr) {
    // A command the menu carries out may change what the bar shows: it tells the window.
    menu->addSelectionListener(this);
  }
  if (hasFrame() && ::IsWindow(m_frameHandle)) {
    ::SetMenu(m_frameHandle, menuHandleOf(menu));
    ::DrawMenuBar(m_frameHandle);
  }
  // The previous menu is released only after SetMenu has detached it from the frame.
  releaseMenu(previous);
}

void Window::setTrayMenu(PopupMenu* menu) {
  // The old tray menu is released when replaced. The same menu set again is kept.
  if (menu != m_state.trayMenu) {
    releaseMenu(m_state.trayMenu);
    m_state.trayMenu = menu;
  }
}

void Window::setContextMenu(PopupMenu* menu, bool owned) {
  // A context menu is released only if the window owned it. Ownership counts only for a non-null
  // menu.
  if (menu != m_state.contextMenu && m_state.contextMenuOwned) {
    releaseMenu(m_state.contextMenu);
  }
  m_state.contextMenu = menu;
  m_state.contextMenuOwned = menu != nullptr && owned;
}

void Window::releaseMenus() {
  // The bar menu is detached from a live frame before it is released.
  if (m_state.menu != nullptr && hasFrame() && ::IsWindow(m_frameHandle)) {
    ::SetMenu(m_frameHandle, nullptr);
  }
  releaseMenu(m_state.menu);
  m_state.menu = nullptr;
  releaseMenu(m_state.trayMenu);
  m_state.trayMenu = nullptr;
  if (m_state.contextMenuOwned) {
    releaseMenu(m_state.contextMenu);
  }
  m_state.contextMenu = nullptr;
  m_state.contextMenuOwned = false;
}

bool Window::carryOutCommand(int32_t commandId) {
  // Searched in this order: the bar menu, then the tray menu, then the context menu. The first
  // menu that holds the id carries out the command.
  for (IPopupMenu* menu : {m_state.menu, static_cast<IPopupMenu*>(m_state.trayMenu),
                           static_cast<IPopupMenu*>(m_state.contextMenu)}) {
    if (menu != nullptr && menu->contains(commandId)) {
      menu->select(commandId);
      return true;
    }
  }
  return false;
}

void Window::setWindowDrawer(drawer::IWindow* drawer, bool owned) {
  // An owned drawer that is replaced is released. Passing the same drawer again keeps it.
  if (m_state.windowDrawer != nullptr && m_state.windowDrawerOwned &&
      m_state.windowDrawer != drawer) {
    m_state.windowDrawer->release();
  }
  m_state.windowDrawer = drawer;
  m_state.windowDrawerOwned = owned;
  if (drawer != nullptr) {
    // A drawer paints its own frame, so the standard frame is turned off and the window region is
    // updated.
    setStandardFrame(false);
    updateRegion();
  }
  repaint();
}

// Sizes.

void Window::setFixedWidth(int32_t width) {
  // A negative width turns the fixed width off, and then the window keeps its current width.
  m_state.fixedWidth = width;
  if (width >= 0) {
    setWidth(width);
  }
}

void Window::setFixedHeight(int32_t height) {
  m_state.fixedHeight = height;
  if (height >= 0) {
    setHeight(height);
  }
}

void Window::enforceMinimumSize(bool width, bool height) {
  // These only store the flags; nothing is resized here.
  m_state.enforceMinWidth = width;
  m_state.enforceMinHeight = height;
}

void Window::pack() {
  // A box keeps the minimum height its last layout found, and its parent takes the box's height
  // from that before the box lays its own children out again. So where a height follows the
  // width (a picture across the window that keeps its ratio), each layout at a new width carries
  // the new minimum one box further up. Measured after one layout, the window's minimum height
  // would still be that of the width it had, and a window packed narrower would keep a band
  // below what it holds.
  setSize(getMinimumWidth(), getHeight());
  // Lays out once per level of nesting. For example, window to panel to box to picture gives a
  // depth of 3, so there are three layouts.
  for (int32_t level = containerDepth(this); level > 0; --level) {
    doLayout();
  }
  setSize(getWidth(), getMinimumHeight());
}

void Window::fitToPreferredSize() {
  // Only grows. For example, a 200 by 100 window with a minimum of 250 by 80 becomes 250 by 100. A
  // window already big enough is left untouched.
  const int32_t width = getWidth();
  const int32_t height = getHeight();
  const int32_t fittedWidth = std::max(width, getMinimumWidth());
  const int32_t fittedHeight = std::max(height, getMinimumHeight());
  if (fittedWidth != width || fittedHeight != height) {
    setSize(fittedWidth, fittedHeight);
  }
}

// Calls into the UI thread.

void Window::requestFocus() {
  if (hasFrame()) {
    ::SetFocus(m_frameHandle);
  }
}

void Window::sendTab() {
  // SendMessageW delivers the key straight to the frame's handler, not through the input queue.
  if (hasFrame()) {
    ::SendMessageW(m_frameHandle, WM_KEYDOWN, VK_TAB, 0);
  }
}

int64_t Window::sendUserEvent(int64_t arg1, int64_t arg2, int64_t arg3, int64_t arg4) {
  if (!hasFrame()) {
    return 0;
  }
  // The record can live on the stack because SendMessageW blocks until the UI thread has handled
  // it. lparam 0 tells the handler not to free it.
  UserEventRecord record{{arg1, arg2, arg3, arg4}};
  return static_cast<int64_t>(
      ::SendMessageW(m_frameHandle, kUserEventMessage, reinterpret_cast<WPARAM>(&record), 0));
}

int64_t Window::postUserEvent(int64_t arg1, int64_t arg2, int64_t arg3, int64_t arg4) {
  if (!hasFrame()) {
    return 0;
  }
  // The message owns its copy of the arguments, so a later event cannot overwrite them before
  // the UI thread reads them; lparam 1 tells the handler to free it.
  auto* record = new UserEventRecord{{arg1, arg2, arg3, arg4}};
  // If posting fails, the copy is freed here, since no handler will ever see it. The result is 0
  // on failure and 1 on success.
  if (!::PostMessageW(m_frameHandle, kUserEventMessage, reinterpret_cast<WPARAM>(record), 1)) {
    delete record;
    return 0;
  }
  return 1;
}

void Window::showInformation(const WCHAR* text) {
  // SendMessageW blocks while the UI thread shows the text, so the caller's buffer only has to
  // live for the call.
  if (hasFrame()) {
    ::SendMessageW(m_frameHandle, kInformationMessage, reinterpret_cast<WPARAM>(text), 0);
  }
}

void Window::showError(const WCHAR* text) {
  if (hasFrame()) {
    ::SendMessageW(m_frameHandle, kErrorMessage, reinterpret_cast<WPARAM>(text), 0);
  }
}

bool Window::askYesNo(const WCHAR* text) {
  // True only if the handler returns 1. Without a frame the answer is always false.
  return hasFrame() &&
         ::SendMessageW(m_frameHandle, kYesNoMessage, reinterpret_cast<WPARAM>(text), 0) == 1;
}

bool Window::startTimer(int64_t id, int32_t milliseconds) {
  if (!hasFrame()) {
    return false;
  }
  // Any running timer with the same id is stopped first, so starting an id again replaces it.
  stopTimer(id);
  TimerRecord record{id, milliseconds};
  return ::SendMessageW(m_frameHandle, kStartTimerMessage, reinterpret_cast<WPARAM>(&record), 0) ==
         1;
}

void Window::stopTimer(int64_t id) {
  if (hasFrame()) {
    TimerRecord record{id, 0};
    ::SendMessageW(m_frameHandle, kStopTimerMessage, reinterpret_cast<WPARAM>(&record), 0);
  }
}

// Settings.

void Window::applySettings(app::IAppWindow* record, bool withVersion) {
  // The record is kept even when null, which detaches the window from stored settings.
  m_state.settingsRecord = record;
  if (record == nullptr) {
    return;
  }
  int32_t small = 16;
  int32_t large = 32;
  // The icon sizes follow the display scale. For example, scale 2 loads 32 and 64 pixel icons. Any
  // scale other than 2, 4 or 8 keeps 16 and 32.
  switch (app::appHooks().getDisplayScale()) {
    case 2: small = 32, large = 64; break;
    case 4: small = 64, large = 128; break;
    case 8: small = 128, large = 256; break;
    default: break;
  }
  setSmallIcon(app::appHooks().getIconImage(record->getAppBase(), small), true);
  setLargeIcon(app::appHooks().getIconImage(record->getAppBase(), large), true);
  setLocalizer(record->getLocalizer());
  const int32_t titleId = record->getTitleTextId();
  // The version text id is the title id plus 10, used only when withVersion is set.
  setTitleId(titleId, withVersion ? titleId + 10 : -1);
  if (record->hasSkinner()) {
    setSkinner(record->getSkinner());
  }
  setEasyDrag(record->isEasyDrag());
  setKeepOnTop(record->isKeepOnTop());
  setMiddleClickAction(record->getOnMClick());
  // A position is used only if both coordinates are stored. A window that would land off the
  // screen is centred.
  if (record->hasX() && record->hasY()) {
    setBounds(record->getX(), record->getY(), record->getWidth(), record->getHeight());
    if (!isOnScreen()) {
      center();
    }
  } else {
    setSize(record->getWidth(), record->getHeight());
  }
}

void Window::storeSettings(bool hide) {
  app::IAppWindow* record = m_state.settingsRecord;
  if (record == nullptr || !isVisible()) {
    return;
  }
  // While maximised, only the flag is stored, so the normal bounds recorded earlier survive.
  if (isMaximized()) {
    if (!record->isMaximized()) {
      record->setMaximized(true);
    }
    return;
  }
  if (isMinimized()) {
    return;
  }
  if (record->isMaximized()) {
    record->setMaximized(false);
  }
  // When hiding, an auto-hidden window is restored first so its full size is stored. Otherwise a
  // window still auto-hidden stores nothing.
  if (hide) {
    undoAutoHide();
  }
  if (isAutoHidden()) {
    return;
  }
  const RECT r = windowRect();
  // Each field is written only when it is missing or has changed.
  if (!record->hasX() || record->getX() != r.left) {
    record->setX(r.left);
  }
  if (!record->hasY() || record->getY() != r.top) {
    record->setY(r.top);
  }
  if (!record->hasWidth() || record->getWidth() != r.right - r.left) {
    record->setWidth(r.right - r.left);
  }
  if (!record->hasHeight() || record->getHeight() != r.bottom - r.top) {
    record->setHeight(r.bottom - r.top);
  }
}

void Window::setMiddleClickAction(const WCHAR* action) {
  static const WCHAR* const kActions[] = {u"Close", u"Iconize", u"DoNothing"};
  // Any null or unknown action falls back to "DoNothing". The stored pointer is always one of the
  // static strings.
  m_state.middleClickAction = kActions[2];
  if (action != nullptr) {
    for (const WCHAR* known : kActions) {
      if (std::u16string_view(known) == std::u16string_view(action)) {
        m_state.middleClickAction = known;
      }
    }
  }
  if (m_state.settingsRecord != nullptr) {
    m_state.settingsRecord->setOnMClick(m_state.middleClickAction);
  }
}

// The screen.

bool Window::isOnScreen() {
  // With the check off, every position counts as on the screen.
  if (!m_state.onScreenCheck) {
    return true;
  }
  const RECT screen = virtualScreen();
  const int32_t x = getScreenX();
  const int32_t y = getScreenY();
  const int32_t width = getWidth();
  const int32_t height = getHeight();
  // A window 10 pixels or less in either dimension counts as off the screen.
  if (width <= 10 || height <= 10) {
    return false;
  }
  // At least 10 pixels must lie inside horizontally. For example, with screen right 1920, x = 1915
  // is off. With screen left 0, x = -300 and width 305 leave 5 pixels, which is off too.
  if (x > screen.right - 10 || x + width - screen.left <= 9) {
    return false;
  }
  if (y > screen.bottom - 10 || y + height - screen.top <= 9) {
    return false;
  }
  return true;
}

void Window::moveOnScreen() {
  // A maximised window is left where the system put it.
  if (isMaximized()) {
    return;
  }
  const RECT screen = virtualScreen();
  const int32_t x = getScreenX();
  const int32_t y = getScreenY();
  const int32_t width = getWidth();
  const int32_t height = getHeight();
  int32_t newX = x;
  int32_t newY = y;
  // For example, with screen right 1920, x = 1700 and width 400 move to x = 1520.
  if (newX + width > screen.right) {
    newX = screen.right - width;
  }
  if (newY + height > screen.bottom) {
    newY = screen.bottom - height;
  }
  // The left and top clamps come last, so a window larger than the screen lines up with the left
  // and top edges.
  newX = std::max(newX, static_cast<int32_t>(screen.left));
  newY = std::max(newY, static_cast<int32_t>(screen.top));
  if (newX != x || newY != y) {
    setLocation(newX, newY);
  }
}

void Window::clampInside(int32_t* x, int32_t* y, int32_t width, int32_t height) {
  // With one monitor, the work area keeps the window clear of the taskbar. With more, the whole
  // virtual screen is used.
  const RECT area = ::GetSystemMetrics(SM_CMONITORS) < 2 ? workArea() : virtualScreen();
  if (*x + width > area.right) {
    *x = area.right - width;
  }
  if (*y + height > area.bottom) {
    *y = area.bottom - height;
  }
  *x = std::max(*x, static_cast<int32_t>(area.left));
  *y = std::max(*y, static_cast<int32_t>(area.top));
}

void Window::setKeepInsideScreen(bool on) {
  m_state.keepInsideScreen = on;
  // Turning the option on moves a visible window inside at once. Turning it off moves nothing.
  if (on && isVisible()) {
    int32_t x = getScreenX();
    int32_t y = getScreenY();
    const int32_t oldX = x;
    const int32_t oldY = y;
    clampInside(&x, &y, getWidth(), getHeight());
    if (x != oldX || y != oldY) {
      setLocation(x, y);
    }
  }
}

void Window::centerOnPointer() {
  POINT pointer{0, 0};
  if (!::GetCursorPos(&pointer)) {
    return;
  }
  // For example, a pointer at 800,600 and a 400 by 300 window give 600,450.
  const int32_t x = pointer.x - getWidth() / 2;
  const int32_t y = pointer.y - getHeight() / 2;
  if (x != getScreenX() || y != getScreenY()) {
    setLocation(x, y);
  }
}

void Window::captureMouse() {
  if (hasFrame()) {
    ::SetCapture(m_frameHandle);
    m_state.captureActive = true;
  }
}

// Showing.

void Window::trimWorkingSet() {
  // The lock keeps one trim at a time across all windows of the process.
  std::lock_guard<thread::ObjLocker> guard(trimLock());
  ::SetProcessWorkingSetSize(::GetCurrentProcess(), static_cast<SIZE_T>(-1),
                             static_cast<SIZE_T>(-1));
}

void Window::show(bool show, bool activate) {
  if (!hasFrame()) {
    return;
  }
  // Start-up shows a window from its own thread while the user may already switch its view on
  // the UI thread, which hides and shows it again. Made on two threads at once, the steps of the
  // two would interleave: a show's "shown" could land after the hide's "hidden", and the next show
  // would find the window shown and leave it hidden. On the UI thread they run one after another,
  // so the window ends as the last request left it.
  if (::GetWindowThreadProcessId(m_frameHandle, nullptr) != ::GetCurrentThreadId()) {
    // SendMessageW blocks until the UI thread has run this same method. So the record on the stack
    // stays valid, and the show is done when this returns.
    ShowRecord record{show, activate};
    ::SendMessageW(m_frameHandle, kShowMessage, reinterpret_cast<WPARAM>(&record), 0);
    return;
  }
  // m_visible records what the last show or hide left, and decides whether a show has work to do.
  if (show && !m_visible) {
    if (m_state.followCursor) {
      centerOnPointer();
    }
    if (activate && m_state.showInTaskbar) {
      // The system lets a window that was just restored come to the front.
      ::ShowWindow(m_frameHandle, SW_MINIMIZE);
      ::ShowWindow(m_frameHandle, SW_RESTORE);
    }
    // A window recorded as maximised is maximised. Otherwise it is centred when no position is
    // stored or the window is off the screen, unless keepInsideScreen, followCursor or an off
    // onScreenCheck decide placement.
    if (!isMaximized() && m_state.settingsRecord != nullptr) {
      if (m_state.settingsRecord->isMaximized()) {
        maximize();
      } else if (!m_state.keepInsideScreen && !m_state.followCursor && m_state.onScreenCheck &&
                 (!m_state.settingsRecord->hasPosition() || !isOnScreen())) {
        center();
      }
    }
    if (activate) {
      setActive(true);
    }
    ::ShowWindow(m_frameHandle, SW_SHOW);
    ::RedrawWindow(m_frameHandle, nullptr, nullptr,
                   RDW_FRAME | RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    m_visible = true;
  } else if (!show && (m_visible || ::IsWindowVisible(m_frameHandle))) {
    // A window on the screen hides, also while a show that brought it there is still on its way
    // and has not counted it shown yet (a listener of the show's own restore or activation may
    // hide it): the user may act on it as soon as it maps, and a right click then switches the
    // view, which hides the window first. Taken for a hidden one, it would be sized on the screen
    // and shown again over itself.
    storeSettings(true);
    ::ShowWindow(m_frameHandle, SW_HIDE);
    m_visible = false;
  }
  // The trim runs after each call on the UI thread, even one that changed nothing.
  trimWorkingSet();
}

// Opacity and auto-hide.

int32_t Window::targetOpacity() const {
  // Without the only-on-top restriction, or while on top, the stored opacity applies; otherwise
  // 100.
  return m_state.keepOnTop || !m_state.opacityOnlyOnTop ? m_state.opacity : 100;
}

void Window::setOpacity(int32_t percent, bool onlyOnTop) {
  m_state.opacity = percent;
  m_state.opacityOnlyOnTop = onlyOnTop;
  // The stored opacity is kept even when full opacity is applied, so setKeepOnTop can apply it
  // later.
  applyOpacity(onlyOnTop && !m_state.keepOnTop ? 100 : percent);
}

void Window::applyOpacity(int32_t percent) {
  // An unchanged value costs nothing. currentOpacity is what the frame really shows.
  if (percent == m_state.currentOpacity || !hasFrame()) {
    return;
  }
  using SetLayered = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
  // user32 is loaded once, and the function is looked up once for the whole process, on the first
  // call.
  static system::win::DllLocater* const s_user32 = [] {
    auto* locater = new system::win::DllLocater();
    locater->load(u"user32.dll");
    return locater;
  }();
  static const SetLayered s_setLayered =
      s_user32->getModule() != nullptr
          ? reinterpret_cast<SetLayered>(reinterpret_cast<void*>(
                ::GetProcAddress(s_user32->getModule(), "SetLayeredWindowAttributes")))
          : nullptr;
  // Without the function, the error code is shown, and currentOpacity stays as it was.
  if (s_setLayered == nullptr) {
    std::u16string text = u"Failed to Load user32Dll.dll!!\nError Code - ";
    const std::string code = std::to_string(::GetLastError());
    text.append(code.begin(), code.end());
    showInformation(text.c_str());
    return;
  }
  // The layered style is added only when leaving full opacity.
  if (m_state.currentOpacity == 100 && percent != 100) {
    CWnd::ModifyStyleEx(m_frameHandle, 0, WS_EX_LAYERED, 0);
  }
  // For example, 50 percent gives an alpha of 127 and 100 gives 255. Out-of-range results are
  // clamped to 0..255.
  const int32_t alpha = std::clamp(percent * 255 / 100, 0, 255);
  s_setLayered(m_frameHandle, 0, static_cast<BYTE>(alpha), LWA_ALPHA);
  // Returning to 100 takes the layered style off again.
  if (percent == 100 && m_state.currentOpacity != 100) {
    CWnd::ModifyStyleEx(m_frameHandle, WS_EX_LAYERED, 0, 0);
  }
  m_state.currentOpacity = percent;
}

void Window::undoAutoHide() {
  // This does nothing unless a fade or shrink mode is on.
  if (!hasFrame() || (!m_state.fadeMode && !m_state.shrinkMode)) {
    return;
  }
  for (UINT_PTR id = 4; id <= 6; ++id) {
    ::KillTimer(m_frameHandle, id);
  }
  restoreShrunkSize();
  // Opacity is only raised here. A window already at or above its target keeps its opacity, and
  // the timers with ids 1 to 3 keep running.
  if (m_state.currentOpacity < targetOpacity()) {
    for (UINT_PTR id = 1; id <= 3; ++id) {
      ::KillTimer(m_frameHandle, id);
    }
    applyOpacity(targetOpacity());
  }
}

void Window::setAutoShrink(bool on, bool shrink, bool onlyOnTop, int32_t delaySeconds,
                           int32_t width, int32_t height, bool shiftKeepsShown) {
  // The shrink size and shift setting are stored even when auto-hide is turned off.
  m_state.shrinkWidth = width;
  m_state.shrinkHeight = height;
  m_state.shiftKeepsShown = shiftKeepsShown;
  // Any hidden state is undone under the old modes before the new ones take effect.
  undoAutoHide();
  if (on) {
    m_state.shrinkMode = shrink;
    m_state.autoHideOnlyOnTop = onlyOnTop;
    // Fade and shrink exclude each other: on means exactly one of them.
    m_state.fadeMode = !shrink;
    m_state.autoHideDelaySeconds = delaySeconds;
  } else {
    m_state.fadeMode = false;
    m_state.shrinkMode = false;
    // Turning auto-hide off resets it to the defaults: only on top, with a 5-second delay.
    m_state.autoHideOnlyOnTop = true;
    m_state.autoHideDelaySeconds = 5;
  }
}

void Window::restoreShrunkSize() {
  if (!isShrunk()) {
    return;
  }
  // A saved dimension of -1 means none was saved, so the current one is kept. Both are cleared so
  // a second restore does nothing.
  const int32_t width = m_state.shrunkSavedWidth != -1 ? m_state.shrunkSavedWidth : getWidth();
  const int32_t height = m_state.shrunkSavedHeight != -1 ? m_state.shrunkSavedHeight : getHeight();
  m_state.shrunkSavedWidth = -1;
  m_state.shrunkSavedHeight = -1;
  sizeStep(width, height);
}

void Window::sizeStep(int32_t width, int32_t height) {
  // Resizes without moving or changing the z-order.
  if (hasFrame()) {
    ::SetWindowPos(m_frameHandle, nullptr, 0, 0, width, height,
                   SWP_NOMOVE | SWP_NOZORDER | showFlag());
  }
}

}  // namespace s::gui::win
