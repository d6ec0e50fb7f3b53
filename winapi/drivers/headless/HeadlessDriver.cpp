// The headless driver: native windows are records, surfaces stay where the layer painted them,
// and input comes from the injection calls.
#include "winapi/drivers/headless/HeadlessDriver.h"

#include "winapi/base/ascii.h"
#include "winapi/kernel32/clock.h"
#include "winapi/ole32/DragDrop.h"
#include "winapi/shell32/NotifyIcon.h"
#include "winapi/user32/HotKey.h"
#include "winapi/user32/Input.h"
#include "winapi/user32/Window.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace winapi {

// dynamic_cast on a pointer yields null when the installed display driver is not a HeadlessDriver,
// so callers must check the result before using it.
HeadlessDriver* HeadlessDriver::current() { return dynamic_cast<HeadlessDriver*>(&displayDriver()); }

void HeadlessDriver::setMonitors(std::vector<Monitor> monitors) {
  std::lock_guard<std::mutex> guard(m_lock);
  // An empty list is ignored and the previous monitors stay in place.
  if (!monitors.empty()) m_monitors = std::move(monitors);
}

std::vector<Monitor> HeadlessDriver::monitors() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_monitors;
}

void HeadlessDriver::showFramesLate() {
  std::lock_guard<std::mutex> guard(m_lock);
  // Until a decorated window is shown, frameInsets reports zero insets; setVisible then clears the
  // flag and frames that first window late, as a window manager that tells its frame only after
  // mapping would.
  m_framesUnknown = true;
}

void HeadlessDriver::holdFrameReports(bool hold) {
  std::vector<std::pair<HWND, RECT>> held;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Turning holding off swaps the queued reports out under the lock and delivers them in their
    // original order afterwards, so nativeMoved never runs with m_lock held.
    m_holdFrameReports = hold;
    if (!hold) held.swap(m_heldFrameReports);
  }
  for (const auto& [hwnd, r] : held) nativeMoved(hwnd, r);
}

void HeadlessDriver::reportFramed(HWND hwnd, const RECT& r) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_holdFrameReports) {
      // While reports are held they queue in arrival order and are delivered by
      // holdFrameReports(false).
      m_heldFrameReports.emplace_back(hwnd, r);
      return;
    }
  }
  // Called outside m_lock, because nativeMoved leads back into the window layer.
  nativeMoved(hwnd, r);
}

RECT HeadlessDriver::frameInsets(DWORD style, DWORD exStyle) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_framesUnknown) return RECT{0, 0, 0, 0};
  }
  // Fixed metrics of a classic frame: a sizing border of 8 (frame 4 plus padding 4), a dialog
  // frame of 3, a thin border of 1, and a caption of 23 (17 for tool windows).
  int border = 0;
  // The sizing border wins over the other border styles. For example, WS_OVERLAPPEDWINDOW has
  // WS_THICKFRAME and the full WS_CAPTION, so the result is RECT{8, 31, 8, 8}. WS_CAPTION alone
  // contains WS_DLGFRAME, so it gives {3, 26, 3, 3}.
  if (style & WS_THICKFRAME) {
    border = 8;
  } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
    border = 3;
  } else if (style & WS_BORDER) {
    border = 1;
  }
  // Both bits of WS_CAPTION are needed, so WS_BORDER or WS_DLGFRAME on its own adds no caption
  // height.
  int caption = (style & WS_CAPTION) == WS_CAPTION ? ((exStyle & WS_EX_TOOLWINDOW) ? 17 : 23) : 0;
  // Each field is the inset on that side, and the caption is counted only in the top inset.
  return RECT{border, border + caption, border, border};
}

RECT HeadlessDriver::windowFrame(NativeWindow window, DWORD style, DWORD exStyle) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_windows.find(window);
    // A window framed late reports no frame, because setBounds adds the late frame itself; insets
    // here would count it twice.
    if (it != m_windows.end() && it->second.framedLate) return RECT{0, 0, 0, 0};
  }
  return frameInsets(style, exStyle);
}

bool HeadlessDriver::takeReportedPlace(NativeWindow window, const RECT& r) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_windows.find(window);
  // Windows that were not framed late take every report. A matching report clears the flag, and
  // from then on windowFrame gives the normal insets again.
  if (it == m_windows.end() || !it->second.framedLate) return true;
  // A report of a frame told late that the layer's own request has overtaken is stale.
  if (!EqualRect(&it->second.bounds, &r)) return false;
  it->second.framedLate = false;
  return true;
}

NativeWindow HeadlessDriver::createWindow(HWND hwnd, const RECT& windowRect, const WindowHints& hints) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Ids come from a counter that only grows, so a destroyed window's id is not handed out again.
  // Only hwnd, bounds and hints are set here; every other field keeps its default.
  NativeWindow id = m_next++;
  NativeState& s = m_windows[id];
  s.hwnd = hwnd;
  s.bounds = windowRect;
  s.hints = hints;
  return id;
}

void HeadlessDriver::destroyWindow(NativeWindow window) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_windows.erase(window);
}

// The macro leaves both the guard and `it` in the caller's scope. setVisible relies on this to
// read `it` while the lock is still held. Ids that are not recorded are ignored without any error.
#define HEADLESS_SET(field, value)           \
  std::lock_guard<std::mutex> guard(m_lock); \
  auto it = m_windows.find(window);          \
  if (it != m_windows.end()) it->second.field = value;

void HeadlessDriver::setTitle(NativeWindow window, const std::u16string& title) { HEADLESS_SET(title, title) }
void HeadlessDriver::setBounds(NativeWindow window, const RECT& r) {
  HWND framed = nullptr;
  RECT grown{};
  {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_windows.find(window);
    if (it == m_windows.end()) return;
    NativeState& s = it->second;
    s.bounds = r;
    // Until the layer has taken the late frame, its requests are client-sized and are recorded as
    // given.
    if (!s.framedLate) return;
    // Asked for without the frame the layer has not taken yet: the manager frames that client
    // area.
    const RECT& f = s.lateFrame;
    // Worked example: with lateFrame {8, 31, 8, 8} and r {100, 100, 500, 400}, the stored and
    // reported bounds become {100, 100, 516, 439}. The corner stays put and only the far edges
    // grow.
    grown = s.bounds = RECT{r.left, r.top, r.right + f.left + f.right, r.bottom + f.top + f.bottom};
    framed = s.hwnd;
  }
  reportFramed(framed, grown);
}
void HeadlessDriver::setHints(NativeWindow window, const WindowHints& hints) { HEADLESS_SET(hints, hints) }
void HeadlessDriver::setVisible(NativeWindow window, bool visible, bool) {
  HWND framed = nullptr;
  RECT client{};
  {
    // Only the first decorated window shown while frames are unknown is framed late. Clearing the
    // flag here means every later window gets the normal insets straight away.
    HEADLESS_SET(visible, visible)
    if (visible && m_framesUnknown && it != m_windows.end() && it->second.hints.decorated) {
      m_framesUnknown = false;
      framed = it->second.hwnd;
      client = it->second.bounds;
    }
  }
  if (framed == nullptr) return;
  // The frame's corner stays where the window was asked to be, as under north-west gravity.
  RECT frame = frameInsets(static_cast<DWORD>(GetWindowLongPtrW(framed, GWL_STYLE)),
                           static_cast<DWORD>(GetWindowLongPtrW(framed, GWL_EXSTYLE)));
  RECT grown{client.left, client.top, client.right + frame.left + frame.right,
             client.bottom + frame.top + frame.bottom};
  {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_windows.find(window);
    // The window may have been destroyed between the two locked sections; in that case nothing is
    // reported.
    if (it == m_windows.end()) return;
    it->second.bounds = grown;
    // While this flag is set, windowFrame reports zero insets and takeReportedPlace filters out
    // stale reports.
    it->second.framedLate = true;
    it->second.lateFrame = frame;
  }
  reportFramed(framed, grown);
}
void HeadlessDriver::setMinimized(NativeWindow window, bool minimized) { HEADLESS_SET(minimized, minimized) }
void HeadlessDriver::setMaximized(NativeWindow window, bool maximized) { HEADLESS_SET(maximized, maximized) }
// Only the presence of a shape is recorded, not the region itself.
void HeadlessDriver::setShape(NativeWindow window, const Region* shape) { HEADLESS_SET(shaped, shape != nullptr) }
void HeadlessDriver::setIcon(NativeWindow window, int width, int, const std::vector<uint32_t>&) {
  // Only the icon width is kept; the height and pixel data are dropped.
  HEADLESS_SET(iconWidth, width)
}
void HeadlessDriver::acceptDrops(NativeWindow window, bool accept) { HEADLESS_SET(acceptsDrops, accept) }

void HeadlessDriver::present(NativeWindow window, const PixelBuffer&, const RECT&, POINT) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_windows.find(window);
  // Pixels are not stored here; the count only shows how many times the window was presented.
  if (it != m_windows.end()) ++it->second.presents;
}

void HeadlessDriver::setCursor(PointerShape shape) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_shape = shape;
}

PointerShape HeadlessDriver::cursor() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_shape;
}

// Always succeeds. The position is the stored one and changes only through setCursorPos.
bool HeadlessDriver::cursorPos(POINT* point) {
  std::lock_guard<std::mutex> guard(m_lock);
  *point = m_cursor;
  return true;
}

bool HeadlessDriver::setCursorPos(int x, int y) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_cursor = POINT{x, y};
  return true;
}

void HeadlessDriver::captureScreen(const RECT& rect, PixelBuffer& out) { composeOwnWindows(rect, out); }

bool HeadlessDriver::manualClock() { return clock::stopped(); }

// Each clock change wakes every queue, so threads waiting on timers check their due times against
// the new time.
void HeadlessDriver::setClock(ULONGLONG ms) {
  clock::stopAt(ms);
  wakeAllQueues();
}

void HeadlessDriver::advanceClock(ULONGLONG ms) {
  clock::advance(ms);
  wakeAllQueues();
}

void HeadlessDriver::runClock() {
  clock::run();
  wakeAllQueues();
}

size_t HeadlessDriver::timedWaits() { return clock::timedWaits(); }

bool HeadlessDriver::waitUntilIdle(HWND window) {
  const DWORD threadId = GetWindowThreadProcessId(window, nullptr);
  std::shared_ptr<ThreadQueue> queue = threadId != 0 ? queueOfThread(threadId) : nullptr;
  if (queue == nullptr) return true;
  // The thread tells nobody when it goes back to waiting, so its queue is looked at until it
  // does: it waits only after finding nothing sent, posted, typed, to paint or due.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    bool waiting = false;
    {
      std::lock_guard<std::mutex> guard(queue->lock);
      // A queue whose thread has ended counts as idle.
      if (!queue->alive) return true;
      const ULONGLONG now = clockMs();
      const bool timerDue =
          std::any_of(queue->timers.begin(), queue->timers.end(), [&](const Timer& t) { return t.due <= now; });
      waiting = queue->waitingForMessages && queue->sent.empty() && queue->posted.empty() && queue->input.empty() &&
                !queue->quit && !timerDue;
    }
    // Pending paints are checked after the queue lock has been released. A thread counts as idle
    // only when it is waiting and there is no paint as well.
    if (waiting && nextWindowToPaint(*queue) == nullptr) return true;
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

HWND HeadlessDriver::targetAt(POINT screen) {
  HWND capture = GetCapture();
  // A window holding the capture receives mouse input wherever the pointer is, and the input is
  // routed to its top-level root.
  if (capture != nullptr) return GetAncestor(capture, GA_ROOT);
  std::lock_guard<std::recursive_mutex> guard(userLock());
  Window* w = windowAtPoint(screen);
  return w != nullptr ? w->handle : nullptr;
}

void HeadlessDriver::moveMouse(int x, int y) {
  // The cursor moves even when there is no window under it to receive the move.
  setCursorPos(x, y);
  HWND top = targetAt(POINT{x, y});
  if (top != nullptr) queueMouseInput(top, WM_MOUSEMOVE, POINT{x, y}, 0);
}

void HeadlessDriver::button(UINT message, int vk, bool down) {
  POINT p;
  cursorPos(&p);
  HWND top = targetAt(p);
  // The key state is set directly only when no window takes the message.
  if (top != nullptr) {
    queueMouseInput(top, message, p, 0);
  } else {
    setKeyState(vk, down);
  }
}

void HeadlessDriver::pressButton(UINT message) {
  // Any message other than the left or right down message maps to VK_MBUTTON.
  button(message, message == WM_LBUTTONDOWN ? VK_LBUTTON : message == WM_RBUTTONDOWN ? VK_RBUTTON : VK_MBUTTON, true);
}

void HeadlessDriver::releaseButton(UINT message) {
  button(message, message == WM_LBUTTONUP ? VK_LBUTTON : message == WM_RBUTTONUP ? VK_RBUTTON : VK_MBUTTON, false);
}

void HeadlessDriver::click(int x, int y) {
  // The move, press and release all happen at one point. They are only queued here, not
  // dispatched.
  moveMouse(x, y);
  pressButton(WM_LBUTTONDOWN);
  releaseButton(WM_LBUTTONUP);
}

void HeadlessDriver::wheel(int delta) {
  POINT p;
  cursorPos(&p);
  // The wheel goes to the active window first and falls back to the window under the pointer.
  HWND top = GetActiveWindow();
  if (top == nullptr) top = targetAt(p);
  if (top != nullptr) queueMouseInput(top, WM_MOUSEWHEEL, p, delta);
}

void HeadlessDriver::key(UINT vk, bool down, char16_t ch) {
  // A grabbed combination goes to the hot key's owner, wherever the focus is.
  UINT modifiers = 0;
  // Modifiers come from the key state before this key is applied. For example, with Ctrl down,
  // pressing 'S' looks up the pair (MOD_CONTROL, 'S').
  if (keyStateOf(VK_MENU) < 0) modifiers |= MOD_ALT;
  if (keyStateOf(VK_CONTROL) < 0) modifiers |= MOD_CONTROL;
  if (keyStateOf(VK_SHIFT) < 0) modifiers |= MOD_SHIFT;
  if (keyStateOf(VK_LWIN) < 0 || keyStateOf(VK_RWIN) < 0) modifiers |= MOD_WIN;
  bool grabbed;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    grabbed = std::find(m_grabbed.begin(), m_grabbed.end(), std::make_pair(modifiers, vk)) != m_grabbed.end();
  }
  if (grabbed) {
    // The repeat flag is computed before the state is updated, so a second down while the key is
    // already held counts as a repeat.
    bool repeat = down && keyStateOf(static_cast<int>(vk)) < 0;
    setKeyState(static_cast<int>(vk), down);
    if (down) hotKeyPressed(modifiers, vk, repeat);
    return;
  }
  HWND top = GetActiveWindow();
  // With no active window, the key only changes the key state and nothing is queued.
  if (top == nullptr) {
    setKeyState(static_cast<int>(vk), down);
    return;
  }
  queueKeyInput(top, vk, ch, down);
}

void HeadlessDriver::type(const std::u16string& text) {
  for (char16_t c : text) {
    // The virtual key of a letter is its capital.
    UINT vk = ascii::toUpper(static_cast<UINT>(c));
    key(vk, true, c);
    key(vk, false, 0);
  }
}

namespace {

// Drags go to the window under the pointer whatever holds the capture.
HWND topAt(POINT screen) {
  std::lock_guard<std::recursive_mutex> guard(userLock());
  // Unlike targetAt, this ignores the capture.
  Window* w = windowAtPoint(screen);
  return w != nullptr ? w->handle : nullptr;
}

}  // namespace

HeadlessDriver::HeadlessDriver() = default;
HeadlessDriver::~HeadlessDriver() = default;

bool HeadlessDriver::dropFiles(int x, int y, std::vector<std::u16string> files) {
  HWND top = topAt(POINT{x, y});
  // Files dropped where no window lies are refused before any drag data is created.
  if (top == nullptr) return false;
  ole::DragData* data = ole::DragData::create();
  data->setFiles(std::move(files));
  ole::DragSession drag(data, DROPEFFECT_COPY);
  // The creation reference is released once the session has been built from the data.
  data->Release();
  drag.drop(top, POINT{x, y}, true);
  return true;
}

DWORD HeadlessDriver::dragEnter(int x, int y, std::vector<DragFormat> formats, DWORD allowedEffects) {
  ole::DragData* data = ole::DragData::create();
  for (DragFormat& f : formats) {
    // A named format is registered by name, and the same name yields the same id; an unnamed one
    // uses its numeric format.
    UINT format = f.name.empty() ? f.format : RegisterClipboardFormatW(f.name.c_str());
    data->supply(static_cast<CLIPFORMAT>(format), std::move(f.bytes));
  }
  std::lock_guard<std::mutex> guard(m_dragLock);
  // A drag still in progress is left before the new session replaces it.
  if (m_drag) m_drag->leave(true);
  m_drag = std::make_unique<ole::DragSession>(data, allowedEffects);
  data->Release();
  HWND top = topAt(POINT{x, y});
  // The session is kept even when no window lies under the point, so a later dragOver can still
  // reach a target.
  return top != nullptr ? m_drag->move(top, POINT{x, y}, true) : DROPEFFECT_NONE;
}

DWORD HeadlessDriver::dragOver(int x, int y) {
  std::lock_guard<std::mutex> guard(m_dragLock);
  if (!m_drag) return DROPEFFECT_NONE;
  HWND top = topAt(POINT{x, y});
  if (top == nullptr) {
    // Leaving a target ends only that target, not the drag; the session stays for the next
    // dragOver or dragDrop.
    m_drag->leave(true);
    return DROPEFFECT_NONE;
  }
  return m_drag->move(top, POINT{x, y}, true);
}

void HeadlessDriver::dragLeave() {
  std::lock_guard<std::mutex> guard(m_dragLock);
  if (!m_drag) return;
  m_drag->leave(true);
  m_drag.reset();
}

DWORD HeadlessDriver::dragDrop(int x, int y) {
  std::unique_ptr<ole::DragSession> drag;
  {
    std::lock_guard<std::mutex> guard(m_dragLock);
    // Moving the session out means the drop runs without m_dragLock held, and no drag remains
    // afterwards whatever the outcome.
    drag = std::move(m_drag);
  }
  if (!drag) return DROPEFFECT_NONE;
  HWND top = topAt(POINT{x, y});
  if (top == nullptr) {
    drag->leave(true);
    return DROPEFFECT_NONE;
  }
  return drag->drop(top, POINT{x, y}, true);
}

// Behaves as if the user had closed the window's frame.
void HeadlessDriver::requestClose(HWND top) { nativeCloseRequested(top); }

void HeadlessDriver::scriptAnswer(ModalAnswer answer) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Answers are consumed in the order they were scripted.
  m_answers.push_back(std::move(answer));
}

size_t HeadlessDriver::scriptedAnswers() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_answers.size();
}

void HeadlessDriver::clearAnswers() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_answers.clear();
}

void HeadlessDriver::messageBoxShown(const ShownMessageBox& box) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_shownBoxes.push_back(box);
}

std::vector<ShownMessageBox> HeadlessDriver::shownMessageBoxes() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_shownBoxes;
}

void HeadlessDriver::clearShownMessageBoxes() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_shownBoxes.clear();
}

ModalAnswer HeadlessDriver::takeModalAnswer(ModalAnswer::Kind kind) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = std::find_if(m_answers.begin(), m_answers.end(), [kind](const ModalAnswer& a) {
    // Cancel and Run answers match a request of any kind. For example, if the queue holds a Cancel
    // followed by an answer of the asked kind, the Cancel is taken first.
    return a.kind == kind || a.kind == ModalAnswer::Kind::Cancel || a.kind == ModalAnswer::Kind::Run;
  });
  // With no matching answer, every modal gets Cancel with zeroed fields.
  if (it == m_answers.end()) return ModalAnswer{ModalAnswer::Kind::Cancel, 0, {}, 0};
  ModalAnswer answer = std::move(*it);
  m_answers.erase(it);
  return answer;
}

void HeadlessDriver::setTestPrinter(Printer printer) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_printer = std::move(printer);
  m_hasPrinter = true;
}

void HeadlessDriver::removeTestPrinter() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_hasPrinter = false;
  // After removal, defaultPrinter reports that no printer exists.
  m_printer = Printer{};
}

std::vector<PrintedPage> HeadlessDriver::takePrintedPages() {
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<PrintedPage> pages;
  // Taking the pages empties the list, so each page is returned only once.
  pages.swap(m_pages);
  return pages;
}

bool HeadlessDriver::defaultPrinter(Printer* printer) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_hasPrinter) return false;
  // A null pointer only asks whether a printer exists.
  if (printer != nullptr) *printer = m_printer;
  return true;
}

void HeadlessDriver::printPage(PrintedPage page) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_pages.push_back(std::move(page));
}

void HeadlessDriver::setTrayPresent(bool present) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_trayPresent = present;
  // Icons go with the notification area, as they do when a panel quits.
  if (!present) m_trayIcons.clear();
}

std::vector<TrayIcon> HeadlessDriver::trayIcons() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_trayIcons;
}

bool HeadlessDriver::trayInput(HWND hwnd, UINT id, UINT mouseMessage) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = std::find_if(m_trayIcons.begin(), m_trayIcons.end(),
                           [&](const TrayIcon& i) { return i.hwnd == hwnd && i.id == id; });
    // Input is forwarded only to an icon that is registered. The check holds the lock, but the
    // forwarding happens without it.
    if (it == m_trayIcons.end()) return false;
  }
  return trayIconInput(hwnd, id, mouseMessage);
}

bool HeadlessDriver::addTrayIcon(const TrayIcon& icon) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_trayPresent) return false;
  m_trayIcons.push_back(icon);
  return true;
}

void HeadlessDriver::updateTrayIcon(const TrayIcon& icon) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (TrayIcon& i : m_trayIcons) {
    // Every matching icon is replaced. An icon that is not listed is ignored rather than added.
    if (i.hwnd == icon.hwnd && i.id == icon.id) i = icon;
  }
}

void HeadlessDriver::removeTrayIcon(HWND hwnd, UINT id) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_trayIcons.erase(std::remove_if(m_trayIcons.begin(), m_trayIcons.end(),
                                   [&](const TrayIcon& i) { return i.hwnd == hwnd && i.id == id; }),
                    m_trayIcons.end());
}

void HeadlessDriver::setHotKeyHeld(UINT modifiers, UINT vk, bool held) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto key = std::make_pair(modifiers, vk);
  // Removing before adding keeps at most one entry per pair, and passing false simply releases the
  // pair.
  m_heldElsewhere.erase(std::remove(m_heldElsewhere.begin(), m_heldElsewhere.end(), key), m_heldElsewhere.end());
  if (held) m_heldElsewhere.push_back(key);
}

std::vector<std::pair<UINT, UINT>> HeadlessDriver::grabbedHotKeys() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_grabbed;
}

bool HeadlessDriver::grabHotKey(UINT modifiers, UINT vk, DWORD* error) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto key = std::make_pair(modifiers, vk);
  // A pair held elsewhere or already grabbed here cannot be grabbed. error is written only on this
  // failure.
  if (std::find(m_heldElsewhere.begin(), m_heldElsewhere.end(), key) != m_heldElsewhere.end() ||
      std::find(m_grabbed.begin(), m_grabbed.end(), key) != m_grabbed.end()) {
    *error = ERROR_HOTKEY_ALREADY_REGISTERED;
    return false;
  }
  m_grabbed.push_back(key);
  return true;
}

void HeadlessDriver::ungrabHotKey(UINT modifiers, UINT vk) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto key = std::make_pair(modifiers, vk);
  // Ungrabbing a pair that was never grabbed does nothing.
  m_grabbed.erase(std::remove(m_grabbed.begin(), m_grabbed.end(), key), m_grabbed.end());
}

bool HeadlessDriver::nativeState(HWND top, NativeState* state) {
  NativeWindow native = 0;
  {
    // userLock is released before m_lock is taken, so the two locks are never held together here.
    std::lock_guard<std::recursive_mutex> guard(userLock());
    Window* w = findWindow(top);
    if (w == nullptr) return false;
    native = w->native;
  }
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_windows.find(native);
  if (it == m_windows.end()) return false;
  *state = it->second;
  return true;
}

bool HeadlessDriver::capture(HWND top, PixelBuffer* picture) {
  std::lock_guard<std::recursive_mutex> guard(userLock());
  Window* w = findWindow(top);
  if (w == nullptr || !w->isTopLevel() || !w->surface) return false;
  picture->allocate(w->surface->width, w->surface->height);
  for (int y = 0; y < picture->height; ++y) {
    // Pixels are 4 bytes each. Rows are copied one at a time, so the two buffers may differ in
    // stride.
    std::memcpy(picture->row(y), w->surface->row(y), static_cast<size_t>(picture->width) * 4);
  }
  if (w->hasShape) {
    // What lies outside the window's region is not on the screen: it stays transparent, as
    // a shaped window shows it.
    std::vector<uint8_t> inside(static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height), 0);
    // Region rects are clipped to the picture. For example, on a 4x2 surface with shape {0, 0, 2,
    // 2}, columns 2 and 3 are cleared to 0.
    for (const RECT& r : w->shape.rects()) {
      for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, picture->height); ++y) {
        for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, picture->width); ++x) {
          inside[static_cast<size_t>(y) * static_cast<size_t>(picture->width) + static_cast<size_t>(x)] = 1;
        }
      }
    }
    for (int y = 0; y < picture->height; ++y) {
      uint32_t* row = picture->row(y);
      for (int x = 0; x < picture->width; ++x) {
        if (!inside[static_cast<size_t>(y) * static_cast<size_t>(picture->width) + static_cast<size_t>(x)]) {
          row[x] = 0;
        }
      }
    }
  }
  return true;
}

bool HeadlessDriver::dumpFrame(HWND top, const char* path) {
  PixelBuffer picture;
  // Nothing is written when the capture fails.
  return capture(top, &picture) && writePng(picture, path);
}

bool HeadlessDriver::savePng(const void* bits, int width, int height, bool bottomUp, const char* path) {
  PixelBuffer view;
  // The stride is width*4, so the caller's rows must be packed with no padding. bottomUp says
  // whether the last row comes first in memory.
  view.view(const_cast<void*>(bits), width, height, static_cast<ptrdiff_t>(width) * 4, bottomUp);
  return writePng(view, path);
}

}  // namespace winapi
