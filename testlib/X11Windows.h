// Top-level windows as a second X client finds them, with or without a window manager.
#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace lumetra::testlib {

/// The clients' top-level windows in stacking order, bottom first: the root's children on a bare
/// server; under a window manager, the window each frame holds (the one with WM_STATE) in the
/// frame's place. Windows the manager leaves alone (menus, drop lists) count as themselves.
std::vector<::Window> clientWindows(Display* display);

/// Whether a window manager manages `w`: it has given it WM_STATE.
bool isManaged(Display* display, ::Window w);

/// Whether `w` exists and is mapped.
bool isMapped(Display* display, ::Window w);

/// The root's child that holds `w`: its frame under a window manager, else `w` itself; 0 when `w`
/// is gone.
::Window frameOf(Display* display, ::Window w);

/// Asks `w` to close as a window manager does: WM_PROTOCOLS with WM_DELETE_WINDOW.
void askToClose(Display* display, ::Window w);

/// How a window says it is a dialog: the window it names as WM_TRANSIENT_FOR (0 for none), and
/// whether its _NET_WM_STATE holds _NET_WM_STATE_MODAL. A manager that does not support the modal
/// state (it is not in the root's _NET_SUPPORTED: jwm) drops it as it writes the window's state:
/// there `modalKept` is false and `modal` says nothing of the program.
struct DialogMarks {
  ::Window transientFor = 0;
  bool modal = false;
  bool modalKept = true;
};
DialogMarks dialogMarks(Display* display, ::Window w);

/// A rectangle of the screen, in root coordinates; right and bottom lie just outside it.
struct ScreenBox {
  int left = 0, top = 0, right = 0, bottom = 0;
};

/// What the user sees of `w` on the screen: the window (its X border included) with the frame its
/// manager draws around it, as the manager gives that frame in _NET_FRAME_EXTENTS; the window
/// alone without a manager. The frame window's own geometry is not that: mutter's frame takes in
/// invisible borders for the pointer to grab for a resize. All zero when `w` is gone.
ScreenBox visibleFrame(Display* display, ::Window w);

/// Whether a compositing manager draws the screen: one owns _NET_WM_CM_S<screen>.
bool isComposited(Display* display);

/// The colour (0xRRGGBB) that `w` shows at the screen point (x, y), or 0xFFFFFFFF when it cannot
/// be read. Without a compositing manager that is the screen's pixel there. A compositing manager
/// (mutter) shows each window from the window's own picture, and under load it now and then
/// leaves a change of that picture off the screen until its next repaint of the screen, which
/// can be much later; under one, the pixel is read from the window's picture, which holds all
/// the program drew.
unsigned long shownPixel(Display* display, ::Window w, int x, int y);

}  // namespace lumetra::testlib
