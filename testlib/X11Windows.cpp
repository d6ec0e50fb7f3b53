// Top-level windows found through frames.
#include "testlib/X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <string>

namespace lumetra::testlib {

namespace {

// Returning without acting lets a failed request on a vanished window pass by, where Xlib's
// default handler would end the test program.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// Windows of other clients (frames, a manager's own windows) may go while they are looked at:
// requests on them fail quietly instead of ending the test program.
class QuietErrors {
 public:
  explicit QuietErrors(Display* display) : m_display(display) {
    // Syncing first sends the errors of requests made before the guard to the previous handler,
    // not to this one.
    XSync(display, False);
    m_previous = XSetErrorHandler(&ignoreError);
  }
  ~QuietErrors() {
    // Syncing before restoring brings in the errors of every request made under the guard while
    // ignoreError still handles them, so none reach the old handler later.
    XSync(m_display, False);
    XSetErrorHandler(m_previous);
  }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

 private:
  Display* m_display;
  XErrorHandler m_previous;
};

// XQueryTree gives the children in stacking order, bottom first; a failed query leaves the list
// empty.
std::vector<::Window> childrenOf(Display* display, ::Window w) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  std::vector<::Window> out;
  if (XQueryTree(display, w, &root, &parent, &children, &count) && children != nullptr) {
    out.assign(children, children + count);
  }
  if (children != nullptr) XFree(children);
  return out;
}

// The managed client inside a frame, a few levels down at most (managers nest a frame or two).
::Window clientIn(Display* display, ::Window w, int depth) {
  // The check comes before the depth test, so with clientWindows' depth 3 four layers are looked
  // at: the root's child, then three levels below it.
  if (isManaged(display, w)) return w;
  if (depth == 0) return 0;
  for (::Window child : childrenOf(display, w)) {
    if (::Window found = clientIn(display, child, depth - 1)) return found;
  }
  return 0;
}

// Whether the atom list property of `w` holds `atom`.
bool listsAtom(Display* display, ::Window w, const char* property, Atom atom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  // Reads at most 1024 items; the format check keeps the cast to Atom to 32-bit data.
  if (XGetWindowProperty(display, w, XInternAtom(display, property, False), 0, 1024, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == atom;
  }
  if (data != nullptr) XFree(data);
  return found;
}

}  // namespace

bool isManaged(Display* display, ::Window w) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // A length of 0 asks only for the type, so no value is fetched; a missing property gives type
  // None.
  XGetWindowProperty(display, w, XInternAtom(display, "WM_STATE", False), 0, 0, False,
                     AnyPropertyType, &type, &format, &count, &after, &data);
  if (data != nullptr) XFree(data);
  return type != None;
}

std::vector<::Window> clientWindows(Display* display) {
  QuietErrors quiet(display);
  std::vector<::Window> out;
  for (::Window child : childrenOf(display, DefaultRootWindow(display))) {
    const ::Window client = clientIn(display, child, 3);
    // A root child with no managed window inside, such as a bare server's window or an unmanaged
    // menu, stands in the list for itself.
    out.push_back(client != 0 ? client : child);
  }
  return out;
}

bool isMapped(Display* display, ::Window w) {
  QuietErrors quiet(display);
  XWindowAttributes attrs;
  // IsUnviewable, mapped inside an unmapped parent, counts as mapped too.
  return XGetWindowAttributes(display, w, &attrs) && attrs.map_state != IsUnmapped;
}

::Window frameOf(Display* display, ::Window w) {
  QuietErrors quiet(display);
  const ::Window rootWindow = DefaultRootWindow(display);
  // Walks up the parents until one's parent is the root; on a bare server `w`'s parent is the root
  // at once, so `w` comes back; the root itself walks to 0.
  while (w != 0) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count)) return 0;
    if (children != nullptr) XFree(children);
    if (parent == rootWindow) return w;
    w = parent;
  }
  return 0;
}

void askToClose(Display* display, ::Window w) {
  XEvent closing{};
  closing.xclient.type = ClientMessage;
  closing.xclient.window = w;
  closing.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  closing.xclient.format = 32;
  closing.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  // With an empty event mask the event goes to the client that created `w`.
  XSendEvent(display, w, False, NoEventMask, &closing);
  XFlush(display);
}

DialogMarks dialogMarks(Display* display, ::Window w) {
  QuietErrors quiet(display);
  DialogMarks marks;
  ::Window owner = 0;
  // The hint call succeeds only when WM_TRANSIENT_FOR is set, so `transientFor` otherwise stays 0.
  if (XGetTransientForHint(display, w, &owner)) marks.transientFor = owner;
  const Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
  marks.modal = listsAtom(display, w, "_NET_WM_STATE", modal);
  const ::Window root = DefaultRootWindow(display);
  // Without a WM_S0 owner nothing rewrites _NET_WM_STATE, so what is read there is what the
  // program set.
  const bool managed = XGetSelectionOwner(display, XInternAtom(display, "WM_S0", False)) != None;
  marks.modalKept = !managed || listsAtom(display, root, "_NET_SUPPORTED", modal);
  return marks;
}

ScreenBox visibleFrame(Display* display, ::Window w) {
  QuietErrors quiet(display);
  ::Window root = 0, child = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!XGetGeometry(display, w, &root, &x, &y, &width, &height, &border, &depth) ||
      !XTranslateCoordinates(display, w, root, 0, 0, &x, &y, &child)) {
    return {};
  }
  // The translation gives the inside corner; the border lies around it.
  ScreenBox box{x - static_cast<int>(border), y - static_cast<int>(border),
                x + static_cast<int>(width + border), y + static_cast<int>(height + border)};
  // Example: inside corner 100,50, size 200x100 and border 1 give 99,49 to 301,151; extents
  // 2,2,20,2 then widen that to 97,29 to 303,153.
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, w, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32 && count == 4) {
    // left, right, top, bottom
    const long* extents = reinterpret_cast<const long*>(data);
    // Xlib hands 32-bit property items back as longs, hence the cast to long.
    box.left -= static_cast<int>(extents[0]);
    box.right += static_cast<int>(extents[1]);
    box.top -= static_cast<int>(extents[2]);
    box.bottom += static_cast<int>(extents[3]);
  }
  if (data != nullptr) XFree(data);
  return box;
}

bool isComposited(Display* display) {
  // Screen 0 gives _NET_WM_CM_S0.
  const std::string manager = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
  return XGetSelectionOwner(display, XInternAtom(display, manager.c_str(), False)) != None;
}

unsigned long shownPixel(Display* display, ::Window w, int x, int y) {
  const bool composited = isComposited(display);
  QuietErrors quiet(display);
  ::Window from = DefaultRootWindow(display);
  if (composited) {
    ::Window child = 0;
    // Under compositing the screen point is turned into `w`'s own coordinates, and the pixel is
    // read from `w`'s contents.
    if (!XTranslateCoordinates(display, from, w, x, y, &x, &y, &child)) return 0xFFFFFFFF;
    from = w;
  }
  // Without compositing, reading from the root gives the screen as shown, whichever window covers
  // the point.
  XImage* image = XGetImage(display, from, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0xFFFFFFFF;
  // The mask keeps 24 bits as 0xRRGGBB, so a read colour never equals the failure value
  // 0xFFFFFFFF.
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

}  // namespace lumetra::testlib
