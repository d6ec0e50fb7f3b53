// DefWindowProcW: the default handling of every message a window procedure leaves alone. It
// computes and paints the non-client frame (the caption only where the driver leaves the frame
// to the layer, as the headless driver does), hit-tests it, erases with the class brush, keeps
// the window text and icons, turns WM_WINDOWPOSCHANGED into WM_MOVE and WM_SIZE, closes on
// WM_CLOSE, and passes cursor, activation, wheel and context-menu requests to the parent.
// The menu bar's band is hit-tested, painted and opened here; its menus live in menu_bar.cpp.
// Left out on purpose: the system menu.
#include "winapi/user32/Menu.h"
#include "winapi/user32/MoveSize.h"
#include "winapi/user32/ScrollBar.h"
#include "winapi/user32/Window.h"

#include <algorithm>

namespace winapi {
namespace {

// Converts the screen point to window-relative coordinates, then tests the areas in a fixed order:
// client, vertical scroll bar, minimized window, resize border, menu bar band, caption, and
// finally plain border. Each earlier test wins over the later ones.
int hitTest(HWND hwnd, POINT screen) {
  std::lock_guard<std::recursive_mutex> guard(userLock());
  Window* w = findWindow(hwnd);
  if (w == nullptr) return HTNOWHERE;
  POINT o = windowOrigin(w);
  int width = w->window.right - w->window.left, height = w->window.bottom - w->window.top;
  int x = screen.x - o.x, y = screen.y - o.y;
  // A point outside the window rectangle belongs to no part of it.
  if (x < 0 || y < 0 || x >= width || y >= height) return HTNOWHERE;
  // The client rectangle is moved into the same window-relative coordinates as x and y.
  RECT client{w->client.left - w->window.left, w->client.top - w->window.top, w->client.right - w->window.left,
              w->client.bottom - w->window.top};
  if (PtInRect(&client, POINT{x, y})) return HTCLIENT;
  // The vertical bar is tested before the frame, so a point on the bar never reports a border or
  // caption.
  if (pointOnVerticalBar(w, POINT{x, y})) return HTVSCROLL;
  // A minimized window reports caption for any non-client point, so it can be dragged but never
  // resized.
  if (w->style & WS_MINIMIZE) return HTCAPTION;
  // Child windows get a zero frame, so border is 0 and the resize test is skipped; the caption
  // test also fails because frame.top is not greater than frame.left.
  RECT frame = w->isTopLevel() ? frameOf(w) : RECT{0, 0, 0, 0};
  // The left inset stands for the width of every side.
  int border = frame.left;
  if ((w->style & WS_THICKFRAME) && border > 0) {
    int corner = GetSystemMetrics(SM_CYCAPTION);
    // corner is a caption height measured along each edge. For example, if it were 20 with border
    // 4, the point x=10, y=2 has top true and x < 20, so it reports HTTOPLEFT rather than HTTOP.
    bool left = x < border, right = x >= width - border, top = y < border, bottom = y >= height - border;
    if (top && (left || x < corner)) return HTTOPLEFT;
    if (top && (right || x >= width - corner)) return HTTOPRIGHT;
    if (bottom && (left || x < corner)) return HTBOTTOMLEFT;
    if (bottom && (right || x >= width - corner)) return HTBOTTOMRIGHT;
    // On the side borders, points within corner of the top or bottom also count as corners.
    if (left && (y < corner)) return HTTOPLEFT;
    if (left && y >= height - corner) return HTBOTTOMLEFT;
    if (right && y < corner) return HTTOPRIGHT;
    if (right && y >= height - corner) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
  }
  RECT band;
  // The band is compared with the window-relative point, and it is tested before the caption.
  if (menuBarBand(hwnd, &band) && PtInRect(&band, POINT{x, y})) return HTMENU;
  // The caption strip lies between the top border (frame.left) and frame.top, so frame.top covers
  // both the border and the caption height.
  if ((w->style & WS_CAPTION) == WS_CAPTION && frame.top > frame.left && y >= frame.left && y < frame.top) {
    // The close area is a square as wide as the caption is tall, ending at the right frame. For
    // example, frame {4,26,4,4} and width 300 give button 22, so x >= 274 is HTCLOSE.
    int button = frame.top - frame.left;
    if ((w->style & WS_SYSMENU) && x >= width - frame.right - button) return HTCLOSE;
    return HTCAPTION;
  }
  // Any remaining non-client point, such as a thin border without WS_THICKFRAME, is plain border.
  return HTBORDER;
}

// The keyboard cues after a WM_CHANGEUISTATE or WM_UPDATEUISTATE request. UIS_INITIALIZE hides
// them: the layer does not track whether the last input came from the mouse or the keyboard.
WORD changedUiState(WORD state, WPARAM request) {
  // Only the three cue flags in the high word are applied; any other bits there are dropped.
  WORD flags = HIWORD(request) & (UISF_HIDEFOCUS | UISF_HIDEACCEL | UISF_ACTIVE);
  switch (LOWORD(request)) {
    case UIS_SET:
    case UIS_INITIALIZE: return static_cast<WORD>(state | flags);
    // Clearing removes just the named flags. For example, state UISF_HIDEFOCUS|UISF_HIDEACCEL
    // cleared with UISF_HIDEACCEL leaves UISF_HIDEFOCUS.
    case UIS_CLEAR: return static_cast<WORD>(state & ~flags);
    // An unknown action leaves the state unchanged, so WM_CHANGEUISTATE then sends no update.
    default: return state;
  }
}

// Copies everything it needs under the lock, then draws after releasing it, so the drawing works
// from one snapshot of the window.
void paintFrame(HWND hwnd) {
  RECT insets, frame;
  bool active, topLevel;
  DWORD style, exStyle;
  std::u16string title;
  int width, height;
  {
    std::lock_guard<std::recursive_mutex> guard(userLock());
    Window* w = findWindow(hwnd);
    if (w == nullptr) return;
    insets = RECT{w->client.left - w->window.left, w->client.top - w->window.top, w->window.right - w->client.right,
                  w->window.bottom - w->client.bottom};
    topLevel = w->isTopLevel();
    frame = topLevel ? frameOf(w) : RECT{0, 0, 0, 0};
    active = GetActiveWindow() == hwnd;
    style = w->style;
    exStyle = w->exStyle;
    title = w->text;
    width = w->window.right - w->window.left;
    height = w->window.bottom - w->window.top;
  }
  // A window with no non-client area gets no DC and no drawing.
  if (insets.left == 0 && insets.top == 0 && insets.right == 0 && insets.bottom == 0) return;
  HDC dc = GetWindowDC(hwnd);
  // r starts as the whole window in window-DC coordinates, and each stage below shrinks it so
  // later edges draw inside earlier ones.
  RECT r{0, 0, width, height};
  // A zero frame from frameOf means the layer draws no border or caption of its own for this
  // window.
  if (frame.left > 0 || frame.top > 0) {
    // The layer's own frame: border, then the caption with the title.
    HBRUSH border = GetSysColorBrush(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
    RECT outer = r;
    // Draws frame.left one-pixel rings inward. For example, 4 gives one window-frame ring and then
    // three rings in the border colour.
    for (int i = 0; i < frame.left; ++i) {
      FrameRect(dc, &outer, i == 0 ? GetSysColorBrush(COLOR_WINDOWFRAME) : border);
      InflateRect(&outer, -1, -1);
    }
    // There is a caption only when the top inset is taller than the side border.
    if (frame.top > frame.left) {
      RECT caption{frame.left, frame.left, width - frame.right, frame.top};
      FillRect(dc, &caption, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
      // The font is created on every paint and deleted at the end of the caption block.
      HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Segoe UI");
      HGDIOBJ old = SelectObject(dc, font);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
      RECT text{caption.left + 6, caption.top, caption.right - 6, caption.bottom};
      if (style & WS_SYSMENU) {
        // The close button: a cross in a square at the right end.
        int size = caption.bottom - caption.top - 4;
        RECT box{caption.right - size - 2, caption.top + 2, caption.right - 2, caption.bottom - 2};
        DrawEdge(dc, &box, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        SelectObject(dc, old);
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        int m = size / 4;
        // The second pass is one pixel to the right of the first, making each stroke of the cross
        // two pixels wide.
        for (int k = 0; k < 2; ++k) {
          MoveToEx(dc, box.left + m + k, box.top + m, nullptr);
          LineTo(dc, box.right - m + k, box.bottom - m);
          MoveToEx(dc, box.right - m - 1 + k, box.top + m, nullptr);
          LineTo(dc, box.left + m - 1 + k, box.bottom - m);
        }
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        SelectObject(dc, font);
        // The title then stops 4 pixels short of the close box instead of running under it.
        text.right = box.left - 4;
      }
      // DT_END_ELLIPSIS cuts an overlong title with an ellipsis; DT_NOPREFIX shows '&' literally
      // instead of as an underline.
      DrawTextW(dc, title.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
      SelectObject(dc, old);
      DeleteObject(font);
    }
    // The rest of the frame is drawn inside the caption and border.
    r = RECT{frame.left, frame.top, width - frame.right, height - frame.bottom};
  } else if (!topLevel) {
    // Child windows take their border width from their style bits, in the order thick frame,
    // dialog frame, then thin border.
    int border = 0;
    if (style & WS_THICKFRAME) {
      border = GetSystemMetrics(SM_CXFRAME);
    } else if (style & WS_DLGFRAME) {
      border = GetSystemMetrics(SM_CXDLGFRAME);
    } else if (style & WS_BORDER) {
      border = 1;
    }
    RECT outer = r;
    for (int i = 0; i < border; ++i) {
      // The outermost ring uses the window-frame colour and any further rings use button face.
      FrameRect(dc, &outer, GetSysColorBrush(i == 0 ? COLOR_WINDOWFRAME : COLOR_BTNFACE));
      InflateRect(&outer, -1, -1);
    }
    // r now excludes the child's border, so the edges below sit inside it.
    r = outer;
  }
  RECT band;
  // Only top-level windows have a menu bar band.
  if (topLevel && menuBarBand(hwnd, &band)) paintMenuBar(hwnd, dc, band);
  // BF_ADJUST shrinks r, so a static edge drawn next would land inside the client edge.
  if (exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (exStyle & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  // Scroll bars are painted last, over the remaining non-client area.
  paintScrollBars(hwnd, dc);
  ReleaseDC(hwnd, dc);
}

// Reports the stored client rectangle rather than the WINDOWPOS values. For example, client
// {10,20,110,70} gives WM_SIZE with width 100 and height 50.
LRESULT sizeAndMove(HWND hwnd, const WINDOWPOS* wp) {
  RECT client;
  DWORD style;
  {
    std::lock_guard<std::recursive_mutex> guard(userLock());
    Window* w = findWindow(hwnd);
    if (w == nullptr) return 0;
    client = w->client;
    style = w->style;
  }
  if (!(wp->flags & SWP_NOMOVE)) sendLocal(hwnd, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
  // A frame change sends WM_SIZE even when the window size is unchanged, because the client size
  // may have changed.
  if (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED)) {
    // Minimized takes precedence over maximized when choosing the WM_SIZE kind.
    WPARAM kind = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    sendLocal(hwnd, WM_SIZE, kind, MAKELPARAM(client.right - client.left, client.bottom - client.top));
  }
  return 0;
}

// The frame shows a new state or title; the client area is not repainted for it.
void invalidateFrameOnly(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> guard(userLock());
  Window* w = findWindow(hwnd);
  if (w == nullptr) return;
  RECT client{w->client.left - w->window.left, w->client.top - w->window.top, w->client.right - w->window.left,
              w->client.bottom - w->window.top};
  // The whole window minus the client rectangle leaves just the frame ring.
  Region frame(RECT{0, 0, w->window.right - w->window.left, w->window.bottom - w->window.top});
  frame.subtract(client);
  // If the client fills the window, nothing is invalidated.
  if (!frame.isEmpty()) invalidateWindow(w, &frame, RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
}

// Returns the parent only for child windows, so forwarding stops at a top-level window.
HWND parentOf(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> guard(userLock());
  Window* w = findWindow(hwnd);
  return w != nullptr && w->isChild() ? w->parent : nullptr;
}

}  // namespace
}  // namespace winapi

using namespace winapi;

extern "C" LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Returning TRUE lets window creation continue.
    case WM_NCCREATE: return TRUE;
    case WM_NCCALCSIZE: {
      RECT insets;
      {
        std::lock_guard<std::recursive_mutex> guard(userLock());
        Window* w = findWindow(hwnd);
        if (w == nullptr) return 0;
        insets = defaultNonClient(w);
        // Records that this window's insets came from the default handling.
        w->nonClientByDefault = true;
      }
      // When wParam is nonzero, rgrc[0] holds the proposed window rectangle; otherwise lParam
      // points to a RECT directly.
      RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
      if (r == nullptr) return 0;
      r->left += insets.left;
      r->top += insets.top;
      r->right -= insets.right;
      r->bottom -= insets.bottom;
      // The client rectangle is clamped so it becomes empty rather than inverted. For example, a
      // 10-wide window with 8+8 insets gives left 8 and right 2, and right is raised to 8.
      if (r->right < r->left) r->right = r->left;
      if (r->bottom < r->top) r->bottom = r->top;
      return 0;
    }
    // GET_X_LPARAM and GET_Y_LPARAM sign-extend the coordinates, so negative screen positions
    // survive.
    case WM_NCHITTEST: return hitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: paintFrame(hwnd); return 0;
    // The frame is repainted in its new active or inactive colours; returning TRUE allows the
    // change.
    case WM_NCACTIVATE: invalidateFrameOnly(hwnd); return TRUE;
    case WM_SETREDRAW: {
      // Switching redrawing back on repaints nothing by itself: the window's own repaint shows
      // what changed meanwhile, once.
      std::lock_guard<std::recursive_mutex> guard(userLock());
      Window* w = findWindow(hwnd);
      // Only FALSE turns redrawing off; any other wParam turns it back on.
      if (w != nullptr) w->redrawOff = wParam == FALSE;
      notePaintChange();
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND));
      // Without a class brush, returning 0 reports that the background was not erased.
      if (brush == nullptr) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint and EndPaint validate the update region, so WM_PAINT is not delivered again for
      // it.
      if (BeginPaint(hwnd, &ps) != nullptr) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETTEXT: {
      NativeWindow native = 0;
      std::u16string text;
      bool top = false;
      {
        std::lock_guard<std::recursive_mutex> guard(userLock());
        Window* w = findWindow(hwnd);
        if (w == nullptr) return FALSE;
        // A null lParam clears the text.
        w->text = lParam != 0 ? reinterpret_cast<const char16_t*>(lParam) : u"";
        native = w->native;
        text = w->text;
        top = w->isTopLevel();
      }
      // The driver's title is set after the lock is released.
      if (native != 0) displayDriver().setTitle(native, text);
      if (top) {
        invalidateFrameOnly(hwnd);
        publishWindows();
      }
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<char16_t*>(lParam);
      // A null or zero-length buffer receives nothing.
      if (out == nullptr || wParam == 0) return 0;
      std::lock_guard<std::recursive_mutex> guard(userLock());
      Window* w = findWindow(hwnd);
      if (w == nullptr) return 0;
      // The copy is capped so the terminator fits. For example, wParam 5 with "Hello world" copies
      // 4 characters and returns 4.
      size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
      std::copy(w->text.begin(), w->text.begin() + static_cast<ptrdiff_t>(n), out);
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard<std::recursive_mutex> guard(userLock());
      Window* w = findWindow(hwnd);
      // The length does not count the terminator.
      return w != nullptr ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command are masked off before matching.
      switch (wParam & 0xFFF0) {
        // Closing goes through WM_CLOSE, so a window procedure that handles WM_CLOSE can refuse
        // it.
        case SC_CLOSE: sendLocal(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_NCMOUSEMOVE: menuBarHover(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // A press of Alt shows the keyboard cues of the whole window, as Windows does.
      if (wParam == VK_MENU) {
        SendMessageW(hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
      }
      // The menu bar from the keyboard: F10, or Alt with an entry's mnemonic.
      if (wParam == VK_F10 || (GetKeyState(VK_MENU) < 0 && wParam >= 'A' && wParam <= 'Z')) {
        // The root window handles the key, so a press in a child control still reaches the menu
        // bar.
        trackMenuBarByKey(GetAncestor(hwnd, GA_ROOT), wParam == VK_F10 ? 0 : static_cast<char16_t>(wParam));
      }
      return 0;
    case WM_NCLBUTTONDOWN: {
      if (wParam == HTMENU) {
        trackMenuBarAt(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
      }
      // Pressing on the close button does nothing; the close comes on release.
      if (wParam == HTCLOSE) return 0;
      if (wParam == HTVSCROLL) {
        beginScrollTracking(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
      }
      // The range HTLEFT to HTBOTTOMRIGHT covers the eight resize edges and corners.
      if (wParam == HTCAPTION || (wParam >= HTLEFT && wParam <= HTBOTTOMRIGHT)) {
        HWND top = GetAncestor(hwnd, GA_ROOT);
        NativeWindow native = 0;
        {
          std::lock_guard<std::recursive_mutex> guard(userLock());
          Window* w = findWindow(top);
          if (w != nullptr) native = w->native;
        }
        const POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The driver gets the first chance to move or resize; the layer's own loop runs only if it
        // declines. A root window without a native window is not moved at all.
        if (native != 0 && !displayDriver().beginMoveResize(native, static_cast<int>(wParam), screen)) {
          runMoveSizeLoop(top, static_cast<int>(wParam), screen);
        }
      }
      return 0;
    }
    case WM_NCLBUTTONUP:
      // The command is posted, so the close runs after the button-up handling has returned.
      if (wParam == HTCLOSE) PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      return 0;
    case WM_NCLBUTTONDBLCLK:
      // A double-click on the caption toggles maximize only when the window has a maximize box.
      if (wParam == HTCAPTION && (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX)) {
        ShowWindow(hwnd, IsZoomed(hwnd) ? SW_RESTORE : SW_MAXIMIZE);
      }
      return 0;
    case WM_WINDOWPOSCHANGED: return sizeAndMove(hwnd, reinterpret_cast<const WINDOWPOS*>(lParam));
    case WM_ACTIVATE:
      // Activation moves focus to the window unless it is minimized.
      if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd)) SetFocus(hwnd);
      return 0;
    case WM_SETCURSOR: {
      HWND parent = parentOf(hwnd);
      // The parent gets the first say; a nonzero answer ends the handling here.
      if (parent != nullptr && sendLocal(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      // The hit code is read as signed, so negative codes keep their sign.
      int hit = static_cast<SHORT>(LOWORD(lParam));
      // The pointer left the menu bar: its hot entry goes flat again.
      if (hit != HTMENU && parent == nullptr) menuBarHover(hwnd, POINT{-32768, -32768});
      LPCWSTR shape = nullptr;
      switch (hit) {
        case HTLEFT:
        case HTRIGHT: shape = IDC_SIZEWE; break;
        case HTTOP:
        case HTBOTTOM: shape = IDC_SIZENS; break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
        case HTCLIENT: {
          HCURSOR cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrW(hwnd, GCLP_HCURSOR));
          // Without a class cursor, FALSE is returned and the cursor is left as it is.
          if (cursor != nullptr) {
            SetCursor(cursor);
            return TRUE;
          }
          return FALSE;
        }
        // Any other area, including the caption and menu bar, gets the arrow cursor.
        default: shape = IDC_ARROW; break;
      }
      SetCursor(LoadCursorW(nullptr, shape));
      return TRUE;
    }
    case WM_MOUSEACTIVATE: {
      HWND parent = parentOf(hwnd);
      if (parent != nullptr) {
        LRESULT r = sendLocal(parent, WM_MOUSEACTIVATE, wParam, lParam);
        // A nonzero answer from the parent wins; zero falls through to MA_ACTIVATE.
        if (r != 0) return r;
      }
      return MA_ACTIVATE;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU: {
      HWND parent = parentOf(hwnd);
      // The message is passed up the parent chain; the top-level window returns 0.
      if (parent != nullptr) return sendLocal(parent, message, wParam, lParam);
      return 0;
    }
    case WM_SETICON: {
      HICON previous = nullptr, big = nullptr, small = nullptr;
      NativeWindow native = 0;
      {
        std::lock_guard<std::recursive_mutex> guard(userLock());
        Window* w = findWindow(hwnd);
        if (w == nullptr) return 0;
        // Any wParam other than ICON_BIG sets the small icon.
        HICON& slot = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
        previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        big = w->iconBig;
        small = w->iconSmall;
        native = w->native;
      }
      if (native != 0) {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        // The big icon is preferred. If neither icon converts to pixels, the driver's icon is
        // cleared.
        if (iconPixels(big != nullptr ? big : small, &width, &height, &pixels)) {
          displayDriver().setIcon(native, width, height, pixels);
        } else {
          displayDriver().setIcon(native, 0, 0, {});
        }
      }
      // The previous icon in the slot that was set is returned.
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON: {
      std::lock_guard<std::recursive_mutex> guard(userLock());
      Window* w = findWindow(hwnd);
      if (w == nullptr) return 0;
      return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      // Edit fields and list boxes get the window colour; every other control gets button face.
      bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    case WM_QUERYENDSESSION: return TRUE;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: scrollTrackingMessage(hwnd, message, wParam, lParam); return 0;
    case WM_NCDESTROY: forgetScrollBars(hwnd); return 0;
    case WM_CHANGEUISTATE: {
      // A change goes up to the top-level window, which applies it to its whole tree.
      HWND parent = nullptr;
      WORD current = 0;
      {
        std::lock_guard<std::recursive_mutex> guard(userLock());
        Window* w = findWindow(hwnd);
        if (w == nullptr) return 0;
        if (w->isChild()) parent = w->parent;
        current = w->uiState;
      }
      // A child returns its parent's answer, so the request reaches the top-level window.
      if (parent != nullptr) return SendMessageW(parent, WM_CHANGEUISTATE, wParam, lParam);
      // An update is sent only when it would change the state, so a request that alters nothing is
      // dropped.
      if (changedUiState(current, wParam) != current) SendMessageW(hwnd, WM_UPDATEUISTATE, wParam, lParam);
      return 0;
    }
    case WM_UPDATEUISTATE: {
      std::vector<HWND> children;
      {
        std::lock_guard<std::recursive_mutex> guard(userLock());
        Window* w = findWindow(hwnd);
        if (w == nullptr) return 0;
        // The state is updated and the child list copied under the lock; the children are told
        // after the lock is released, each passing the update on to its own children.
        w->uiState = changedUiState(w->uiState, wParam);
        children = w->children;
      }
      for (HWND child : children) SendMessageW(child, WM_UPDATEUISTATE, wParam, lParam);
      return 0;
    }
    case WM_QUERYUISTATE: {
      std::lock_guard<std::recursive_mutex> guard(userLock());
      Window* w = findWindow(hwnd);
      return w == nullptr ? 0 : w->uiState;
    }
    // Any message not listed here returns 0.
    default: return 0;
  }
}
