// The common dialogs on a real X server: the open dialog lists a temporary folder through its
// filter, a second X client chooses two files with a click and a Ctrl+click and presses Return,
// and the result buffer holds both; files with odd names picked are opened by their own names;
// a folder removed while shown is said to be gone; the folder and colour dialogs show; the folder
// box and a message box are modal dialogs of their owner. The pictures go to the build folder.
#include <windows.h>
#include <shlobj.h>

// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "testlib/Process.h"
#include "testlib/TempDir.h"
#include "testlib/X11Windows.h"
#include "testlib/Xvfb.h"
#include "winapi/drivers/headless/HeadlessDriver.h"
#include "winapi/testsupport/DialogCase.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using lumetra::testlib::TempDir;
using lumetra::testlib::Xvfb;
using winapi::testsupport::middleOnScreen;
using winapi::testsupport::textOf;

Display* g_viewer = nullptr;
int g_step = 0;
std::u16string g_nameAfterClicks;

// The viewable X window whose title is `title`.
::Window nativeNamed(const char* title) {
  ::Window found = 0;
  for (::Window w : lumetra::testlib::clientWindows(g_viewer)) {
    char* name = nullptr;
    XWindowAttributes attrs;
    if (XFetchName(g_viewer, w, &name) && name != nullptr && std::string(name) == title &&
        XGetWindowAttributes(g_viewer, w, &attrs) && attrs.map_state == IsViewable) {
      found = w;
    }
    if (name != nullptr) XFree(name);
  }
  return found;
}

// A press and release of the left button at a screen point of the layer, on the X window.
void clickAt(::Window native, POINT screen, unsigned state) {
  int nx = 0, ny = 0;
  ::Window child;
  XTranslateCoordinates(g_viewer, native, DefaultRootWindow(g_viewer), 0, 0, &nx, &ny, &child);
  for (int type : {ButtonPress, ButtonRelease}) {
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.window = native;
    e.xbutton.root = DefaultRootWindow(g_viewer);
    e.xbutton.x = screen.x - nx;
    e.xbutton.y = screen.y - ny;
    e.xbutton.x_root = screen.x;
    e.xbutton.y_root = screen.y;
    e.xbutton.button = Button1;
    e.xbutton.state = state | (type == ButtonRelease ? Button1Mask : 0);
    e.xbutton.same_screen = True;
    XSendEvent(g_viewer, native, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
  }
  XFlush(g_viewer);
}

void key(::Window native, KeySym symbol, int type) {
  XEvent k{};
  k.xkey.type = type;
  k.xkey.window = native;
  k.xkey.root = DefaultRootWindow(g_viewer);
  k.xkey.keycode = XKeysymToKeycode(g_viewer, symbol);
  k.xkey.same_screen = True;
  XSendEvent(g_viewer, native, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &k);
  XFlush(g_viewer);
}

// Escape pressed and released in the X window: a dialog ends as cancelled.
void escape(::Window native) {
  key(native, XK_Escape, KeyPress);
  key(native, XK_Escape, KeyRelease);
}

void screenshot(::Window w, const char* file) {
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(g_viewer, w, &attrs)) return;
  XImage* shot = XGetImage(g_viewer, w, 0, 0, static_cast<unsigned>(attrs.width), static_cast<unsigned>(attrs.height),
                           AllPlanes, ZPixmap);
  if (shot == nullptr) return;
  std::vector<uint32_t> pixels;
  for (int row = 0; row < attrs.height; ++row) {
    for (int col = 0; col < attrs.width; ++col) {
      pixels.push_back(0xFF000000u | static_cast<uint32_t>(XGetPixel(shot, col, row) & 0xFFFFFF));
    }
  }
  winapi::HeadlessDriver::savePng(pixels.data(), attrs.width, attrs.height, false, file);
  XDestroyImage(shot);
}

// The middle of a row of the dialog's list, in screen coordinates.
POINT rowPoint(HWND dialog, int row) {
  POINT p{10, row * 18 + 9};
  ClientToScreen(GetDlgItem(dialog, 1120), &p);
  return p;
}

// One step per tick, each once the dialog has handled the one before; the last ends the dialog
// whatever happened.
void CALLBACK drive(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = FindWindowW(u"#32770", u"Open");
  ::Window native = nativeNamed("Open");
  if (dialog == nullptr || native == 0) return;
  char16_t name[256] = {};
  switch (g_step++) {
    case 0: clickAt(native, rowPoint(dialog, 1), 0); break;
    case 1: key(native, XK_Control_L, KeyPress); break;
    case 2: clickAt(native, rowPoint(dialog, 2), ControlMask); break;
    case 3: key(native, XK_Control_L, KeyRelease); break;
    case 4:
      GetDlgItemTextW(dialog, 1148, name, 256);
      g_nameAfterClicks = name;
      screenshot(native, "file_dialog.png");
      key(native, XK_Return, KeyPress);
      key(native, XK_Return, KeyRelease);
      break;
    default:
      if (g_step > 200) {
        KillTimer(nullptr, id);
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      }
      break;
  }
}

// Runs the Open dialog for several existing files of `filter` in `folder`, the chosen ones into
// `buffer`, while `step` drives it every 50 ms.
BOOL openSeveral(const std::u16string& folder, const char16_t* filter, TIMERPROC step, std::vector<char16_t>* buffer) {
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = buffer->data();
  ofn.nMaxFile = static_cast<DWORD>(buffer->size());
  ofn.lpstrFilter = filter;
  ofn.lpstrInitialDir = folder.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
  UINT_PTR timer = SetTimer(nullptr, 0, 50, step);
  const BOOL chosen = GetOpenFileNameW(&ofn);
  KillTimer(nullptr, timer);
  return chosen;
}

TEST(X11FileDialog, ChoosesTwoFilesOfAFilteredFolderByClicksAndReturn) {
  if (!Xvfb::running()) GTEST_SKIP() << Xvfb::skipReason();
  TempDir dir;
  std::filesystem::create_directory(dir.file("sub"));
  for (const char* file : {"a.mp3", "b.mp3", "c.txt"}) std::ofstream(dir.file(file)) << "x";
  g_viewer = XOpenDisplay(nullptr);
  ASSERT_NE(g_viewer, nullptr);
  g_step = 0;

  std::vector<char16_t> buffer(4096);
  const std::u16string folder = dir.windowsPath("");
  const BOOL chosen = openSeveral(folder, u"Audio\0*.mp3\0", drive, &buffer);
  XCloseDisplay(g_viewer);
  g_viewer = nullptr;

  EXPECT_EQ(g_nameAfterClicks, u"\"a.mp3\" \"b.mp3\"");
  ASSERT_TRUE(chosen);
  const char16_t* at = buffer.data();
  std::vector<std::u16string> parts;
  while (*at != 0) {
    parts.emplace_back(at);
    at += parts.back().size() + 1;
  }
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0] + u"\\", folder);
  EXPECT_EQ(parts[1], u"a.mp3");
  EXPECT_EQ(parts[2], u"b.mp3");
}

}  // namespace

namespace {

// Files whose names mean something else when typed (spaces at either end, a quote, a drive
// letter, wildcards), picked in the open dialog's list by a second X client's clicks, double-click
// and keys; and a folder removed while the dialog shows it, whose message boxes the second client
// sees come and go.

using Step = std::function<bool(HWND dialog)>;
std::vector<Step> g_walk;
size_t g_walkAt = 0;
std::chrono::steady_clock::time_point g_walkUntil;
bool g_walkEnded = false;  // every step was taken
::Window g_dialogNative = 0;

// The file dialog (the "#32770" window called "Open" that has the list; a message box it shows has
// the same caption).
HWND openDialog() {
  for (HWND w = FindWindowExW(nullptr, nullptr, u"#32770", u"Open"); w != nullptr;
       w = FindWindowExW(nullptr, w, u"#32770", u"Open")) {
    if (GetDlgItem(w, 1120) != nullptr) return w;
  }
  return nullptr;
}

// The message box the dialog shows, as the layer has it; null while none is up.
HWND boxOf(HWND dialog) {
  for (HWND w = FindWindowExW(nullptr, nullptr, u"#32770", nullptr); w != nullptr;
       w = FindWindowExW(nullptr, w, u"#32770", nullptr)) {
    if (w != dialog && GetWindow(w, GW_OWNER) == dialog) return w;
  }
  return nullptr;
}

// The X window of the box the second client sees over the dialog: viewable, called "Open" and
// transient for the dialog's window; 0 while there is none.
::Window boxSeen() {
  for (::Window w : lumetra::testlib::clientWindows(g_viewer)) {
    char* name = nullptr;
    XWindowAttributes attrs;
    const bool open = XFetchName(g_viewer, w, &name) && name != nullptr && std::string(name) == "Open";
    if (name != nullptr) XFree(name);
    if (w != g_dialogNative && open && XGetWindowAttributes(g_viewer, w, &attrs) && attrs.map_state == IsViewable &&
        lumetra::testlib::dialogMarks(g_viewer, w).transientFor == g_dialogNative) {
      return w;
    }
  }
  return 0;
}

// The screen point in the list row that shows `name`, found by the row's own text.
POINT rowNamed(HWND dialog, const std::u16string& name) {
  return winapi::testsupport::rowOnScreen(GetDlgItem(dialog, 1120), name);
}

void pressKey(::Window native, KeySym symbol) {
  key(native, symbol, KeyPress);
  key(native, symbol, KeyRelease);
}

void doubleClickAt(POINT screen) {
  clickAt(g_dialogNative, screen, 0);
  clickAt(g_dialogNative, screen, 0);
}

// Takes the walk's next step each tick once what it waits for is there. A dialog still up when
// the time is up (a step that waited in vain, or a choice the dialog refused) is cancelled with
// its box, so a case that fails ends.
void CALLBACK walkOn(HWND, UINT, UINT_PTR, DWORD) {
  HWND dialog = openDialog();
  if (dialog == nullptr) return;
  if (std::chrono::steady_clock::now() > g_walkUntil) {
    if (HWND box = boxOf(dialog)) SendMessageW(box, WM_COMMAND, IDCANCEL, 0);
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  if (g_dialogNative == 0) {
    g_dialogNative = nativeNamed("Open");
    if (g_dialogNative == 0) return;
  }
  if (g_walkAt < g_walk.size() && g_walk[g_walkAt](dialog)) ++g_walkAt;
  g_walkEnded = g_walkAt == g_walk.size();
}

// Runs the open dialog in `folder` through the steps; whether it chose, and the result buffer's
// parts (one full path, or the folder and the names).
BOOL walkDialog(const std::u16string& folder, DWORD flags, std::vector<Step> steps,
                std::vector<std::u16string>& parts) {
  g_walk = std::move(steps);
  g_walkAt = 0;
  g_walkEnded = false;
  g_dialogNative = 0;
  // A loaded machine may take seconds to show a window.
  g_walkUntil = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::vector<char16_t> buffer(4096);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrInitialDir = folder.c_str();
  ofn.lpstrDefExt = u"wav";
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | flags;
  UINT_PTR timer = SetTimer(nullptr, 0, 50, walkOn);
  const BOOL chosen = GetOpenFileNameW(&ofn);
  KillTimer(nullptr, timer);
  parts.clear();
  for (const char16_t* at = buffer.data(); *at != 0; at += parts.back().size() + 1) parts.emplace_back(at);
  return chosen;
}

TEST(X11FileDialogPicks, FilesPickedByClicksAndKeysAreOpenedByTheirOwnNames) {
  if (!Xvfb::running()) GTEST_SKIP() << Xvfb::skipReason();
  TempDir dir;
  for (const char* name :
       {"  .wav", "dq\".wav", "trail space.wav ", "Z:.wav", "star*.wav", "song", ".wav", "starry.wav", "song.wav"}) {
    std::ofstream(dir.file(name)) << "x";
  }
  g_viewer = XOpenDisplay(nullptr);
  ASSERT_NE(g_viewer, nullptr);
  const std::u16string folder = dir.windowsPath("");
  std::vector<std::u16string> parts;

  // A click and Return.
  EXPECT_TRUE(walkDialog(folder, 0,
                         {[](HWND dialog) {
                            clickAt(g_dialogNative, rowNamed(dialog, u"  .wav"), 0);
                            return true;
                          },
                          [](HWND dialog) {
                            if (textOf(GetDlgItem(dialog, 1148)) != u"  .wav") return false;
                            pressKey(g_dialogNative, XK_Return);
                            return true;
                          }},
                         parts));
  EXPECT_TRUE(g_walkEnded);
  EXPECT_EQ(parts, std::vector<std::u16string>{dir.windowsPath("  .wav")});

  // A double-click, on a name beside the same name with the default extension, and on one that
  // ends in a space.
  for (const char16_t* name : {u"song", u"trail space.wav "}) {
    static std::u16string picked;
    picked = name;
    EXPECT_TRUE(walkDialog(folder, 0, {[](HWND dialog) {
                             doubleClickAt(rowNamed(dialog, picked));
                             return true;
                           }},
                           parts));
    const std::string shown(picked.begin(), picked.end());
    EXPECT_EQ(parts, std::vector<std::u16string>{dir.windowsPath(shown)}) << shown;
  }

  // A click, Ctrl+clicks and Return in a dialog that takes several files.
  EXPECT_TRUE(walkDialog(folder, OFN_ALLOWMULTISELECT,
                         {[](HWND dialog) {
                            clickAt(g_dialogNative, rowNamed(dialog, u"Z:.wav"), 0);
                            return true;
                          },
                          [](HWND dialog) {
                            if (textOf(GetDlgItem(dialog, 1148)) != u"Z:.wav") return false;
                            key(g_dialogNative, XK_Control_L, KeyPress);
                            clickAt(g_dialogNative, rowNamed(dialog, u"star*.wav"), ControlMask);
                            clickAt(g_dialogNative, rowNamed(dialog, u"dq\".wav"), ControlMask);
                            return true;
                          },
                          [](HWND dialog) {
                            if (SendDlgItemMessageW(dialog, 1120, LB_GETSELCOUNT, 0, 0) != 3) return false;
                            key(g_dialogNative, XK_Control_L, KeyRelease);
                            pressKey(g_dialogNative, XK_Return);
                            return true;
                          }},
                         parts));
  std::u16string bare = folder;
  bare.pop_back();
  EXPECT_EQ(parts, (std::vector<std::u16string>{bare, u"dq\".wav", u"star*.wav", u"Z:.wav"}));
  XCloseDisplay(g_viewer);
  g_viewer = nullptr;
}

// What the dialog showed after a step: the folder field, the number of rows, and the message of
// the box it showed.
std::vector<std::u16string> g_walkSeen;
std::filesystem::path g_removedFolder;

// Waits for the box over the dialog, notes its message and closes it by Return.
bool answerBox(HWND dialog) {
  HWND box = boxOf(dialog);
  ::Window seen = boxSeen();
  if (box == nullptr || seen == 0) return false;
  g_walkSeen.push_back(textOf(FindWindowExW(box, nullptr, u"Static", nullptr)));
  pressKey(seen, XK_Return);
  return true;
}

// Once the box has gone for the second client, notes what the dialog shows.
bool lookOnceBoxGone(HWND dialog) {
  if (boxSeen() != 0 || boxOf(dialog) != nullptr) return false;
  g_walkSeen.push_back(
      textOf(GetDlgItem(dialog, 1137)) + u" " +
      std::u16string(1, static_cast<char16_t>(u'0' + SendDlgItemMessageW(dialog, 1120, LB_GETCOUNT, 0, 0))));
  return true;
}

TEST(X11FileDialogFolders, AFolderRemovedWhileShownIsSaidToBeGoneWhenEnteredOrGoneUpTo) {
  if (!Xvfb::running()) GTEST_SKIP() << Xvfb::skipReason();
  TempDir dir;
  std::filesystem::create_directories(dir.file("gone/inner"));
  std::ofstream(dir.file("kept.wav")) << "x";
  g_removedFolder = dir.file("gone");
  g_walkSeen.clear();
  g_viewer = XOpenDisplay(nullptr);
  ASSERT_NE(g_viewer, nullptr);
  std::vector<std::u16string> parts;
  EXPECT_FALSE(walkDialog(dir.windowsPath(""), 0,
                          {[](HWND dialog) {
                             doubleClickAt(rowNamed(dialog, u"gone"));
                             return true;
                           },
                           [](HWND dialog) {
                             if (textOf(GetDlgItem(dialog, 1137)) != g_removedFolder.u16string()) return false;
                             // Another program removes the folder shown; its sub-folder's row is still there, and the
                             // user opens it.
                             EXPECT_EQ(lumetra::testlib::run({"rm", "-rf", g_removedFolder.string()}).exitCode, 0);
                             doubleClickAt(rowNamed(dialog, u"inner"));
                             return true;
                           },
                           answerBox,
                           [](HWND dialog) {
                             if (!lookOnceBoxGone(dialog)) return false;
                             clickAt(g_dialogNative, middleOnScreen(GetDlgItem(dialog, 1138)), 0);  // Up
                             return true;
                           },
                           answerBox,
                           [](HWND dialog) {
                             if (!lookOnceBoxGone(dialog)) return false;
                             clickAt(g_dialogNative, middleOnScreen(GetDlgItem(dialog, 1138)), 0);
                             return true;
                           },
                           [](HWND dialog) {
                             if (SendDlgItemMessageW(dialog, 1120, LB_GETCOUNT, 0, 0) == 0) return false;
                             g_walkSeen.push_back(textOf(GetDlgItem(dialog, 1137)));
                             escape(g_dialogNative);
                             return true;
                           }},
                          parts));
  EXPECT_TRUE(g_walkEnded);
  const std::u16string gone = g_removedFolder.u16string(), inner = dir.file("gone/inner").u16string();
  EXPECT_EQ(g_walkSeen, (std::vector<std::u16string>{inner + u"\nThe folder does not exist.", inner + u" 0",
                                                     gone + u"\nThe folder does not exist.", gone + u" 0",
                                                     dir.path().u16string()}));
  XCloseDisplay(g_viewer);
  g_viewer = nullptr;
}

}  // namespace

namespace {

const char* g_title = nullptr;
const char* g_shot = nullptr;

// Takes the picture of the dialog called g_title once it shows, then cancels it by Escape.
void CALLBACK shootAndEscape(HWND, UINT, UINT_PTR, DWORD) {
  ::Window native = nativeNamed(g_title);
  if (native == 0 || g_step++ < 3) return;
  if (g_step == 4) {
    screenshot(native, g_shot);
    escape(native);
  }
}

TEST(X11CommonDialogs, TheFolderAndColourDialogsShowAndEndByEscape) {
  if (!Xvfb::running()) GTEST_SKIP() << Xvfb::skipReason();
  g_viewer = XOpenDisplay(nullptr);
  ASSERT_NE(g_viewer, nullptr);
  TempDir dir;
  std::filesystem::create_directory(dir.file("Music"));
  std::filesystem::create_directory(dir.file("Videos"));
  const std::u16string folder = dir.windowsPath("Music");

  g_title = "Browse For Folder";
  g_shot = "folder_dialog.png";
  g_step = 0;
  BROWSEINFOW info{};
  info.lpszTitle = u"Please select the output folder.";
  info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
  info.lpfn = [](HWND dialog, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED) SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
  };
  info.lParam = reinterpret_cast<LPARAM>(folder.c_str());
  UINT_PTR timer = SetTimer(nullptr, 0, 50, shootAndEscape);
  EXPECT_EQ(SHBrowseForFolderW(&info), nullptr);
  KillTimer(nullptr, timer);

  g_title = "Color";
  g_shot = "colour_dialog.png";
  g_step = 0;
  COLORREF custom[16] = {};
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof cc;
  cc.lpCustColors = custom;
  cc.rgbResult = RGB(40, 120, 200);
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  timer = SetTimer(nullptr, 0, 50, shootAndEscape);
  EXPECT_FALSE(ChooseColorW(&cc));
  KillTimer(nullptr, timer);
  EXPECT_EQ(cc.rgbResult, RGB(40, 120, 200));
  XCloseDisplay(g_viewer);
  g_viewer = nullptr;
}

}  // namespace

namespace {

::Window g_ownerNative = 0;
lumetra::testlib::DialogMarks g_marks;
bool g_looked = false;
std::chrono::steady_clock::time_point g_lookUntil;

// Reads how the dialog called g_title marks itself once it shows, until it names its owner and
// is modal for it (where the manager keeps that state) or the time is up, then ends it by Escape.
void CALLBACK lookAndEscape(HWND, UINT, UINT_PTR, DWORD) {
  ::Window native = nativeNamed(g_title);
  if (native == 0 || g_looked) return;
  g_marks = lumetra::testlib::dialogMarks(g_viewer, native);
  const bool marked = g_marks.transientFor == g_ownerNative && (g_marks.modal || !g_marks.modalKept);
  if (!marked && std::chrono::steady_clock::now() < g_lookUntil) return;
  g_looked = true;
  escape(native);
}

TEST(X11CommonDialogs, TheFolderBoxAndAMessageBoxAreModalDialogsOfTheirOwner) {
  if (!Xvfb::running()) GTEST_SKIP() << Xvfb::skipReason();
  g_viewer = XOpenDisplay(nullptr);
  ASSERT_NE(g_viewer, nullptr);
  // Any top-level window may own them: here one of a system class, showing its title as text.
  HWND owner = CreateWindowExW(0, u"Static", u"Dialog owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 500, 400,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  // A loaded machine may take seconds to show the window under a manager.
  const auto shown = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((g_ownerNative = nativeNamed("Dialog owner")) == 0 && std::chrono::steady_clock::now() < shown) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(10);
  }
  ASSERT_NE(g_ownerNative, 0u) << "the owner never showed";

  // Each is a dialog of the window it belongs to while it is shown: transient for it, and modal
  // for it, as the owner waits for it.
  const auto look = [](const char* title, const std::function<void()>& run) {
    g_title = title;
    g_looked = false;
    g_marks = {};
    g_lookUntil = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    UINT_PTR timer = SetTimer(nullptr, 0, 50, lookAndEscape);
    run();
    KillTimer(nullptr, timer);
    EXPECT_TRUE(g_looked) << title << " never showed";
    EXPECT_EQ(g_marks.transientFor, g_ownerNative) << title << " is not transient for its owner";
    EXPECT_TRUE(g_marks.modal || !g_marks.modalKept) << title << " is not modal for its owner";
  };
  look("Browse For Folder", [owner] {
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.lpszTitle = u"Please select the output folder.";
    info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
    EXPECT_EQ(SHBrowseForFolderW(&info), nullptr);
  });
  look("Box of the owner", [owner] {
    EXPECT_EQ(MessageBoxW(owner, u"A question for the owner's user.", u"Box of the owner", MB_OKCANCEL), IDCANCEL);
  });
  EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner waits after its dialogs";
  DestroyWindow(owner);
  XCloseDisplay(g_viewer);
  g_viewer = nullptr;
}

}  // namespace

namespace {

// What the open dialog showed after the user typed the path of a larger folder and pressed
// Return: the rows of its list, whether it kept a scroll bar, and the colour it showed where the
// bar's up arrow lies, once that was the button face's or the time was up.
struct BigFolderLook {
  bool typed = false;
  bool done = false;
  LRESULT rows = 0;
  bool hasBar = false;
  unsigned long arrow = 0;
  std::chrono::steady_clock::time_point until;
};
BigFolderLook g_big;
std::u16string g_bigFolder;

// Types a text of printable ASCII into the X window as a keyboard would, Shift held for the
// characters of its upper level.
void typeText(::Window native, const std::u16string& text) {
  for (char16_t c : text) {
    const KeySym symbol = static_cast<KeySym>(c);  // printable ASCII keysyms are the characters
    const KeyCode code = XKeysymToKeycode(g_viewer, symbol);
    XKeyEvent plain{};
    plain.display = g_viewer;
    plain.keycode = code;
    const unsigned state = XLookupKeysym(&plain, 0) == symbol ? 0 : ShiftMask;
    for (int type : {KeyPress, KeyRelease}) {
      XEvent k{};
      k.xkey.type = type;
      k.xkey.window = native;
      k.xkey.root = DefaultRootWindow(g_viewer);
      k.xkey.keycode = code;
      k.xkey.state = state;
      k.xkey.same_screen = True;
      XSendEvent(g_viewer, native, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &k);
    }
  }
  XFlush(g_viewer);
}

// The middle of the up arrow of the list's scroll bar, inside its sunken edge, on the screen.
POINT barArrow(HWND list) {
  RECT r{};
  GetWindowRect(list, &r);
  return POINT{r.right - GetSystemMetrics(SM_CXEDGE) - GetSystemMetrics(SM_CXVSCROLL) / 2 - 1,
               r.top + GetSystemMetrics(SM_CYEDGE) + 3};
}

// The colour the dialog shows in the middle of its list's up arrow.
unsigned long arrowColour(::Window native, HWND list) {
  const POINT at = barArrow(list);
  return lumetra::testlib::shownPixel(g_viewer, native, at.x, at.y);
}

unsigned long rgbOf(int colour) {
  const COLORREF c = GetSysColor(colour);
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// Types the big folder's path into the name field and presses Return once the dialog shows, then
// looks at the list until its bar is on the screen or the time is up, and ends the dialog.
void CALLBACK moveIntoBigFolder(HWND, UINT, UINT_PTR, DWORD) {
  HWND dialog = FindWindowW(u"#32770", u"Open");
  ::Window native = nativeNamed("Open");
  if (dialog == nullptr || native == 0 || g_big.done) return;
  HWND list = GetDlgItem(dialog, 1120);
  if (!g_big.typed) {
    if (std::chrono::steady_clock::now() > g_big.until) {
      g_big.done = true;
      escape(native);
      return;
    }
    // The list of one row is on the screen: its background where the bar would be.
    if (SendMessageW(list, LB_GETCOUNT, 0, 0) != 1 || arrowColour(native, list) != rgbOf(COLOR_WINDOW)) return;
    SetFocus(GetDlgItem(dialog, 1148));
    typeText(native, g_bigFolder);
    key(native, XK_Return, KeyPress);
    key(native, XK_Return, KeyRelease);
    g_big.typed = true;
    g_big.until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    return;
  }
  g_big.rows = SendMessageW(list, LB_GETCOUNT, 0, 0);
  g_big.hasBar = (GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL) != 0;
  g_big.arrow = arrowColour(native, list);
  if ((g_big.rows == 120 && g_big.arrow == rgbOf(COLOR_BTNFACE)) || std::chrono::steady_clock::now() > g_big.until) {
    screenshot(native, "file_dialog_big_folder.png");
    g_big.done = true;
    escape(native);
  }
}

TEST(X11CommonDialogs, MovedByATypedPathIntoALargerFolderTheOpenDialogShowsItsListsScrollBar) {
  if (!Xvfb::running()) GTEST_SKIP() << Xvfb::skipReason();
  TempDir dir;
  std::filesystem::create_directory(dir.file("small"));
  std::ofstream(dir.file("small/one.wav")) << "x";
  std::filesystem::create_directory(dir.file("big"));
  for (int i = 0; i < 60; ++i) {
    std::filesystem::create_directory(dir.file("big/folder " + std::to_string(i)));
    std::ofstream(dir.file("big/track " + std::to_string(i) + ".wav")) << "x";
  }
  g_viewer = XOpenDisplay(nullptr);
  ASSERT_NE(g_viewer, nullptr);
  g_big = {};
  g_big.until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  g_bigFolder = dir.windowsPath("big");

  std::vector<char16_t> buffer(4096);
  EXPECT_FALSE(openSeveral(dir.windowsPath("small"), u"Audio\0*.wav\0", moveIntoBigFolder, &buffer));
  XCloseDisplay(g_viewer);
  g_viewer = nullptr;

  ASSERT_TRUE(g_big.typed) << "the dialog never showed its one file";
  EXPECT_EQ(g_big.rows, 120) << "the dialog did not move into the typed folder";
  EXPECT_TRUE(g_big.hasBar);
  EXPECT_EQ(g_big.arrow, rgbOf(COLOR_BTNFACE)) << std::hex << "the bar is not on the screen: " << g_big.arrow;
}

}  // namespace
