// The open and save dialogs on real temporary folders: scripted choices through the dialog's own
// checks, the result buffers in Windows' formats, the hook's notifications and CDM_* answers, and
// a dialog run for real and driven by messages, clicks and keys: files with odd names picked in
// the list, folders removed while shown, and folders of another user that cannot be read.
#include <windows.h>

#include <gtest/gtest.h>

#include "testlib/OtherUser.h"
#include "testlib/Process.h"
#include "testlib/TempDir.h"
#include "winapi/comdlg32/Browsing.h"
#include "winapi/drivers/headless/HeadlessDriver.h"
#include "winapi/testsupport/DialogCase.h"
#include "winapi/testsupport/Locale.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using lumetra::testlib::TempDir;
using winapi::HeadlessDriver;
using winapi::testsupport::Locale;
using winapi::testsupport::middleOnScreen;
using winapi::testsupport::textOf;

namespace {

// Creates the file or cuts it down to the one character "x", so each file the tests list exists
// and is not empty.
void touch(const std::filesystem::path& path) { std::ofstream(path) << "x"; }

// The text of a buffer up to its first NUL, and the list of texts up to a double NUL.
std::vector<std::u16string> texts(const char16_t* buffer) {
  std::vector<std::u16string> out;
  // For example "dir\0a\0b\0\0" gives {"dir", "a", "b"}: each pass skips one text and its NUL, and
  // the empty text before the second NUL ends the loop, so a buffer that starts with NUL gives an
  // empty list.
  while (*buffer != 0) {
    out.emplace_back(buffer);
    buffer += out.back().size() + 1;
  }
  return out;
}

// An open or save request whose lpstrFile points into its own 4096-character buffer. Because ofn
// holds a pointer into `file`, a copy of a Dialog would still write into the original's buffer, so
// each test keeps its Dialog in place and may reuse it for several calls.
struct Dialog {
  OPENFILENAMEW ofn{};
  // Zero-filled, so the buffer starts as an empty name and any text copied in later stays
  // NUL-terminated.
  std::vector<char16_t> file = std::vector<char16_t>(4096, u'\0');
  explicit Dialog(DWORD flags) {
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file.data();
    // nMaxFile counts characters, not bytes.
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.Flags = flags;
  }
};

// fill() builds the folder each FileDialogTest starts in: two folders whose names differ in the
// case of their first letter, files in three extensions with one in capitals, and a name that
// starts with a dot.
class FileDialogTest : public winapi::testsupport::DialogCase {
 protected:
  void fill() override {
    std::filesystem::create_directory(dir.file("Beta"));
    std::filesystem::create_directory(dir.file("alpha"));
    touch(dir.file("a.MP3"));
    touch(dir.file("b.wav"));
    touch(dir.file("c.txt"));
    // This name matches "*.mp3", yet the row counts the run tests expect leave it out.
    touch(dir.file(".hidden.mp3"));
  }
};

TEST_F(FileDialogTest, OneScriptedFileComesBackAsItsFullPathWithOffsets) {
  // 152 and 72 bytes are the 64-bit Windows sizes of these two structures.
  EXPECT_EQ(sizeof(OPENFILENAMEW), 152u);
  EXPECT_EQ(sizeof(CHOOSECOLORW), 72u);
  for (const std::u16string& typed : {dir.windowsPath("b.wav"), std::u16string(dir.file("b.wav").u16string())}) {
    Dialog d(OFN_FILEMUSTEXIST | OFN_EXPLORER);
    driver->scriptFiles({typed});
    ASSERT_TRUE(GetOpenFileNameW(&d.ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    const std::u16string path = dir.windowsPath("b.wav");
    EXPECT_EQ(std::u16string(d.file.data()), path);
    // "b.wav" is five characters, so for a path of length n the name starts at n - 5 and the
    // extension, after the dot, at n - 3.
    EXPECT_EQ(d.ofn.nFileOffset, path.size() - 5);
    EXPECT_EQ(d.ofn.nFileExtension, path.size() - 3);
  }
}

TEST_F(FileDialogTest, SeveralFilesComeAsTheFolderAndTheNames) {
  Dialog d(OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST);
  driver->scriptFiles({dir.windowsPath("a.MP3"), dir.windowsPath("b.wav"), dir.windowsPath("c.txt")});
  ASSERT_TRUE(GetOpenFileNameW(&d.ofn));
  const std::u16string folder = dir.windowsPath("");
  // With several files the buffer holds the folder without its trailing backslash, then each name,
  // each ended by NUL, with one more NUL at the end.
  std::vector<std::u16string> parts = texts(d.file.data());
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0] + u"\\", folder);
  EXPECT_EQ(parts[1], u"a.MP3");
  EXPECT_EQ(parts[3], u"c.txt");
  // nFileOffset points at the first name, just past the folder's NUL; nFileExtension is 0 because
  // no single file's extension applies.
  EXPECT_EQ(d.ofn.nFileOffset, parts[0].size() + 1);
  EXPECT_EQ(d.ofn.nFileExtension, 0);

  // Files of two folders are refused, and a missing one is not found.
  driver->scriptFiles({dir.windowsPath("a.MP3"), dir.windowsPath("Beta\\x.mp3")});
  EXPECT_FALSE(GetOpenFileNameW(&d.ofn));
  driver->scriptFiles({dir.windowsPath("a.MP3"), dir.windowsPath("none.mp3")});
  EXPECT_FALSE(GetOpenFileNameW(&d.ofn));
  // Each refused attempt showed one box, so the second belongs to the missing file;
  // CommDlgExtendedError stays 0 because the calls returned FALSE without an error.
  std::vector<winapi::ShownMessageBox> boxes = driver->shownMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, u"none.mp3\nFile not found.");
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogTest, ATooSmallBufferFailsWithTheSizeNeeded) {
  Dialog d(OFN_EXPLORER);
  // Eight characters cannot hold the path, so the call fails rather than cutting the name short.
  d.ofn.nMaxFile = 8;
  driver->scriptFiles({dir.windowsPath("b.wav")});
  EXPECT_FALSE(GetOpenFileNameW(&d.ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  // On FNERR_BUFFERTOOSMALL the buffer's first character holds the size needed in characters: the
  // path's length plus one for its NUL.
  EXPECT_EQ(d.file[0], dir.windowsPath("b.wav").size() + 1);

  // A size that matches no known layout of the structure is refused before any dialog runs.
  d.ofn.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameW(&d.ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  d.ofn.lStructSize = sizeof d.ofn;
  // No answer: cancelled at once.
  EXPECT_FALSE(GetOpenFileNameW(&d.ofn));
  // 0 here tells a cancel apart from the two failures above.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogTest, TheChecksOfPathsNamesAndReplacing) {
  Dialog d(OFN_PATHMUSTEXIST | OFN_EXPLORER);
  // OFN_PATHMUSTEXIST checks the folder part of the name; "nowhere" does not exist in the test
  // folder, so a box reports it and the call returns FALSE.
  driver->scriptFiles({dir.windowsPath("nowhere\\x.mp3")});
  EXPECT_FALSE(GetOpenFileNameW(&d.ofn));
  ASSERT_EQ(driver->shownMessageBoxes().size(), 1u);
  EXPECT_NE(driver->shownMessageBoxes()[0].text.find(u"The path does not exist."), std::u16string::npos);

  // A save dialog adds the default extension and asks before replacing; No stays.
  Dialog save(OFN_OVERWRITEPROMPT | OFN_EXPLORER);
  save.ofn.lpstrDefExt = u"wav";
  // "song" has no extension, so lpstrDefExt is added; song.wav does not exist yet, so no prompt is
  // shown.
  driver->scriptFiles({dir.windowsPath("song")});
  ASSERT_TRUE(GetSaveFileNameW(&save.ofn));
  EXPECT_EQ(std::u16string(save.file.data()), dir.windowsPath("song.wav"));
  // Cleared so the count below holds only the replace prompt.
  driver->clearShownMessageBoxes();
  driver->scriptFiles({dir.windowsPath("b")});
  // With no button scripted the prompt gets no Yes, so the existing b.wav is not replaced and the
  // call returns FALSE.
  EXPECT_FALSE(GetSaveFileNameW(&save.ofn));
  ASSERT_EQ(driver->shownMessageBoxes().size(), 1u);
  EXPECT_EQ(driver->shownMessageBoxes()[0].text, u"b.wav already exists. Do you want to replace it?");
  EXPECT_EQ(driver->shownMessageBoxes()[0].type, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
  driver->scriptFiles({dir.windowsPath("b")});
  // The scripted Yes answers the next message box, which lets the replace go ahead.
  driver->scriptButton(IDYES);
  ASSERT_TRUE(GetSaveFileNameW(&save.ofn));
  EXPECT_EQ(std::u16string(save.file.data()), dir.windowsPath("b.wav"));
}

TEST_F(FileDialogTest, ALinkIsFollowedUnlessAskedNotTo) {
  std::filesystem::create_symlink(dir.file("Beta"), dir.file("Gamma"));
  touch(dir.file("Beta/t.mp3"));
  // link.mp3 is a link to the file in Beta, made after that file exists.
  std::filesystem::create_symlink(dir.file("Beta/t.mp3"), dir.file("link.mp3"));
  Dialog d(OFN_EXPLORER | OFN_FILEMUSTEXIST);
  driver->scriptFiles({dir.windowsPath("link.mp3")});
  ASSERT_TRUE(GetOpenFileNameW(&d.ofn));
  EXPECT_EQ(std::u16string(d.file.data()), dir.windowsPath("Beta\\t.mp3"));  // the target's own path
  // The flag is added to the same request; the rest of ofn is kept from the first call.
  d.ofn.Flags |= OFN_NODEREFERENCELINKS;
  driver->scriptFiles({dir.windowsPath("link.mp3")});
  ASSERT_TRUE(GetOpenFileNameW(&d.ofn));
  EXPECT_EQ(std::u16string(d.file.data()), dir.windowsPath("link.mp3"));
}

// A hook that records its notifications and asks the dialog for its folder and file.
struct HookLog {
  // 0 stands for WM_INITDIALOG, which has no notification code of its own; every other entry is a
  // WM_NOTIFY code, in the order received.
  std::vector<UINT> codes;
  std::u16string folder;
  std::u16string file;
  // When true the hook refuses the choice at CDN_FILEOK.
  bool refuse = false;
};
// The hook gets no pointer to the test, so it reaches the log through this global; a test sets it
// before the dialog runs and clears it after.
HookLog* g_log = nullptr;

// Runs for each message sent to the hook's child dialog; returning FALSE leaves the message to the
// default handling.
UINT_PTR CALLBACK recordingHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    g_log->codes.push_back(0);
    // For WM_INITDIALOG of an explorer-style hook, lParam is the OPENFILENAMEW of the call.
    EXPECT_NE(reinterpret_cast<OPENFILENAMEW*>(lParam), nullptr);
    return TRUE;
  }
  if (message != WM_NOTIFY) return FALSE;
  const auto* note = reinterpret_cast<const OFNOTIFYW*>(lParam);
  g_log->codes.push_back(note->hdr.code);
  // The hook window is a child of the file dialog, so CDM_* messages go to its parent.
  HWND dialog = GetParent(hook);
  char16_t buffer[1024] = {};
  if (note->hdr.code == CDN_INITDONE) {
    // CDM_GETFOLDERPATH copies the folder into the buffer and returns the characters needed
    // including the NUL, which the check below compares with the text's length plus one.
    LRESULT size = SendMessageW(dialog, CDM_GETFOLDERPATH, 1024, reinterpret_cast<LPARAM>(buffer));
    g_log->folder = buffer;
    EXPECT_EQ(static_cast<size_t>(size), g_log->folder.size() + 1);
  }
  if (note->hdr.code == CDN_FILEOK) {
    SendMessageW(dialog, CDM_GETFILEPATH, 1024, reinterpret_cast<LPARAM>(buffer));
    g_log->file = buffer;
    // A dialog procedure answers a notification through DWLP_MSGRESULT: nonzero refuses the chosen
    // file and keeps the dialog open, 0 accepts it; returning TRUE makes the dialog read that
    // value.
    SetWindowLongPtrW(hook, DWLP_MSGRESULT, g_log->refuse ? 1 : 0);
    return TRUE;
  }
  return FALSE;
}

TEST_F(FileDialogTest, TheHookHearsTheDialogAndMayRefuseTheChoice) {
  HookLog log;
  g_log = &log;
  Dialog d(OFN_EXPLORER | OFN_ENABLEHOOK);
  d.ofn.lpfnHook = recordingHook;
  std::u16string initial = dir.windowsPath("Beta");
  // The folder path is copied in as the starting name; the zero-filled buffer ends it with NUL.
  std::copy(initial.begin(), initial.end(), d.file.begin());
  driver->scriptFiles({dir.windowsPath("c.txt")});
  ASSERT_TRUE(GetOpenFileNameW(&d.ofn));
  // Other notifications may arrive between CDN_INITDONE and CDN_FILEOK, so only the first two
  // entries and the last are checked.
  ASSERT_GE(log.codes.size(), 3u);
  EXPECT_EQ(log.codes[0], 0u);
  EXPECT_EQ(log.codes[1], static_cast<UINT>(CDN_INITDONE));
  EXPECT_EQ(log.codes.back(), static_cast<UINT>(CDN_FILEOK));
  // The name in lpstrFile had a folder: the dialog opened there.
  std::u16string folder = dir.windowsPath("");
  // CDM_GETFOLDERPATH gives the folder without the trailing backslash that windowsPath("") ends
  // with.
  folder.pop_back();
  EXPECT_EQ(log.folder, folder);
  EXPECT_EQ(log.file, dir.windowsPath("c.txt"));

  log.refuse = true;
  driver->scriptFiles({dir.windowsPath("c.txt")});
  // With the choice refused the dialog stays open, the script has no more answers, and the call
  // returns FALSE.
  EXPECT_FALSE(GetOpenFileNameW(&d.ofn));
  // Cleared so no later hook call can write into this test's log once it is gone.
  g_log = nullptr;
}

// Steps of a dialog run for real, one per timer tick, so the dialog handles each in between.
std::vector<void (*)(HWND)>* g_steps = nullptr;
// Index of the next step; each run resets it to 0 together with g_steps.
size_t g_step = 0;

// Timer callback run from the modal dialog's message loop; it finds the dialog by the standard
// dialog class "#32770" and runs one step per tick, so between steps the dialog handles what the
// last step caused.
void CALLBACK nextStep(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = FindWindowW(u"#32770", nullptr);
  // Ticks that come before the dialog exists, or after it has closed, run no step and keep the
  // timer.
  if (dialog == nullptr) return;
  if (g_step >= g_steps->size()) {
    // Once the list runs out the timer stops and nothing more acts on the dialog, so each list
    // ends with a step that cancels.
    KillTimer(nullptr, id);
    return;
  }
  (*g_steps)[g_step++](dialog);
}

// Steps are plain function pointers and cannot capture, so what they read is kept in globals or
// statics and checked after the dialog returns.
std::u16string g_folder;
LRESULT g_count = 0;

TEST_F(FileDialogTest, ARunDialogListsFiltersAndNavigates) {
  // Static so the capture-free lambdas below can reach the fixture's folder.
  static TempDir* folder = &dir;
  std::vector<void (*)(HWND)> steps = {[](HWND dialog) {
                                         // Folders first, then the files that match "*.mp3;*.wav" ignoring case; no
                                         // hidden names.
                                         g_count = SendDlgItemMessageW(dialog, 1120, LB_GETCOUNT, 0, 0);
                                         g_folder = textOf(GetDlgItem(dialog, 1137));
                                         // A typed pattern becomes the filter.
                                         SetDlgItemTextW(dialog, 1148, u"*.txt");
                                         SendMessageW(dialog, WM_COMMAND, IDOK, 0);
                                         // The "*.txt" filter shows alpha, Beta and c.txt.
                                         EXPECT_EQ(SendDlgItemMessageW(dialog, 1120, LB_GETCOUNT, 0, 0), 3);
                                         // A typed folder in the Windows form opens.
                                         SetDlgItemTextW(dialog, 1148, folder->windowsPath("Beta").c_str());
                                         SendMessageW(dialog, WM_COMMAND, IDOK, 0);
                                         EXPECT_EQ(textOf(GetDlgItem(dialog, 1137)), folder->file("Beta").u16string());
                                         // Beta is empty, so it shows no rows.
                                         EXPECT_EQ(SendDlgItemMessageW(dialog, 1120, LB_GETCOUNT, 0, 0), 0);
                                         // Backspace in the list goes up.
                                         SetFocus(GetDlgItem(dialog, 1120));
                                         SendDlgItemMessageW(dialog, 1120, WM_KEYDOWN, VK_BACK, 0);
                                         EXPECT_EQ(textOf(GetDlgItem(dialog, 1137)), folder->path().u16string());
                                         // A double-click opens a folder, and Up goes back.
                                         SendDlgItemMessageW(dialog, 1120, WM_LBUTTONDBLCLK, MK_LBUTTON,
                                                             MAKELPARAM(5, 18 + 5));
                                         // At 18 pixels a row, the point (5, 23) lies in the
                                         // second row; with the *.txt filter the rows are alpha,
                                         // Beta, c.txt, so the double-click opened Beta.
                                         EXPECT_EQ(textOf(GetDlgItem(dialog, 1137)), folder->file("Beta").u16string());
                                         SendMessageW(dialog, WM_COMMAND, 1138, 0);
                                         EXPECT_EQ(textOf(GetDlgItem(dialog, 1137)), folder->path().u16string());
                                         // Back to the first filter, where type-ahead finds "b.wav".
                                         SendDlgItemMessageW(dialog, 1136, CB_SETCURSEL, 0, 0);
                                         // CB_SETCURSEL does not send CBN_SELCHANGE, so the
                                         // notification is sent by hand for the dialog to apply
                                         // the Audio filter.
                                         SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1136, CBN_SELCHANGE),
                                                      reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1136)));
                                         // "B" finds the folder Beta first, and once more the file b.wav.
                                         SendDlgItemMessageW(dialog, 1120, WM_CHAR, u'B', 0);
                                         // Beta is a folder, so the name field stays empty: a
                                         // folder's name is not put in as the file.
                                         EXPECT_EQ(textOf(GetDlgItem(dialog, 1148)), u"");
                                         SendDlgItemMessageW(dialog, 1120, WM_CHAR, u'b', 0);
                                         // A second "b" moves past Beta to the next row that
                                         // starts with b, ignoring case.
                                         EXPECT_EQ(textOf(GetDlgItem(dialog, 1148)), u"b.wav");
                                       },
                                       [](HWND) {
                                         // Enter chooses the name in the field.
                                         HeadlessDriver::current()->key(VK_RETURN, true);
                                         HeadlessDriver::current()->key(VK_RETURN, false);
                                       },
                                       // Whatever went wrong, the dialog ends.
                                       [](HWND dialog) { SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0); }};
  g_steps = &steps;
  g_step = 0;
  Dialog d(OFN_EXPLORER | OFN_FILEMUSTEXIST);
  // The literal's own terminating NUL after the last "\0" gives the double NUL that ends the
  // filter list; "*.WAV" in capitals still matches b.wav.
  d.ofn.lpstrFilter = u"Audio\0*.mp3;*.WAV\0Text\0*.txt\0";
  // nFilterIndex counts from 1, so 1 is Audio, the filter at combo index 0.
  d.ofn.nFilterIndex = 1;
  const std::u16string initial = dir.windowsPath("");
  // initial is a named string so the pointer stays valid for the whole call.
  d.ofn.lpstrInitialDir = initial.c_str();
  driver->scriptRun();
  // With no window and id 0, SetTimer picks an id and calls nextStep from the thread's message
  // loop, which the modal dialog runs.
  UINT_PTR timer = SetTimer(nullptr, 0, 5, nextStep);
  ASSERT_TRUE(GetOpenFileNameW(&d.ofn));
  KillTimer(nullptr, timer);
  EXPECT_EQ(g_count, 4);  // alpha, Beta, a.MP3, b.wav
  EXPECT_EQ(g_folder, dir.path().u16string());
  EXPECT_EQ(std::u16string(d.file.data()), dir.windowsPath("b.wav"));
  // After the filter went to Text and back, the chosen filter is Audio again.
  EXPECT_EQ(d.ofn.nFilterIndex, 1u);
  g_steps = nullptr;
}

// Rows are 18 pixels high: row 2 gives the point (5, 41) in the list's own coordinates.
LPARAM rowPoint(int row) { return MAKELPARAM(5, row * 18 + 5); }

TEST_F(FileDialogTest, SeveralFilesAreChosenInTheListWithShiftCtrlAndCtrlA) {
  // Static so the capture-free step lambdas can store what they read.
  static std::u16string afterClick, afterCtrlClick, afterShiftClick;
  static LRESULT shiftCount = 0, allCount = 0;
  std::vector<void (*)(HWND)> steps = {[](HWND dialog) {
                                         HWND list = GetDlgItem(dialog, 1120);
                                         SetFocus(list);
                                         // Rows: alpha, Beta, a.MP3, b.wav, c.txt.
                                         SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, rowPoint(2));
                                         afterClick = textOf(GetDlgItem(dialog, 1148));
                                         // Ctrl adds c.txt to the selection, and the name field
                                         // lists both names in quotes.
                                         SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, rowPoint(4));
                                         afterCtrlClick = textOf(GetDlgItem(dialog, 1148));
                                         // Shift extends from the anchor at row 4, the last
                                         // Ctrl-click, to row 3, so b.wav and c.txt replace the
                                         // earlier selection.
                                         SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, rowPoint(3));
                                         afterShiftClick = textOf(GetDlgItem(dialog, 1148));
                                         shiftCount = SendMessageW(list, LB_GETSELCOUNT, 0, 0);
                                         HeadlessDriver::current()->key(VK_CONTROL, true);
                                         HeadlessDriver::current()->key('A', true, 1);
                                         HeadlessDriver::current()->key('A', false);
                                       },
                                       [](HWND dialog) {
                                         // Ctrl is let go once the dialog has read the key with it.
                                         HeadlessDriver::current()->key(VK_CONTROL, false);
                                         // Read after Ctrl+A, with Ctrl still down until the line
                                         // above: all five rows, folders included.
                                         allCount = SendDlgItemMessageW(dialog, 1120, LB_GETSELCOUNT, 0, 0);
                                         HeadlessDriver::current()->key(VK_RETURN, true);
                                         HeadlessDriver::current()->key(VK_RETURN, false);
                                       },
                                       [](HWND dialog) { SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0); }};
  g_steps = &steps;
  g_step = 0;
  Dialog d(OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
  const std::u16string initial = dir.windowsPath("");
  d.ofn.lpstrInitialDir = initial.c_str();
  driver->scriptRun();
  UINT_PTR timer = SetTimer(nullptr, 0, 5, nextStep);
  ASSERT_TRUE(GetOpenFileNameW(&d.ofn));
  KillTimer(nullptr, timer);
  EXPECT_EQ(afterClick, u"a.MP3");
  EXPECT_EQ(afterCtrlClick, u"\"a.MP3\" \"c.txt\"");
  EXPECT_EQ(afterShiftClick, u"\"b.wav\" \"c.txt\"");
  EXPECT_EQ(shiftCount, 2);
  EXPECT_EQ(allCount, 5);
  // The folders were selected too, but only files are chosen.
  std::vector<std::u16string> parts = texts(d.file.data());
  // The folder and the three files.
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[1], u"a.MP3");
  EXPECT_EQ(parts[2], u"b.wav");
  EXPECT_EQ(parts[3], u"c.txt");
  g_steps = nullptr;
}

// What a user does in a dialog run for real: clicks and double-clicks at the screen point of a
// list row or a button, and keys.

// The point in the list row that shows `name` (a row the list shows, at the top), found by the
// row's own text.
POINT rowNamed(HWND dialog, const std::u16string& name) {
  // rowOnScreen gives a screen point, which click and doubleClick take as it is.
  return winapi::testsupport::rowOnScreen(GetDlgItem(dialog, 1120), name);
}

// The driver's click takes screen coordinates.
void click(POINT p) { HeadlessDriver::current()->click(p.x, p.y); }
// Two clicks at one point, which the dialog reads as a double-click; the walks below rely on it to
// enter folders.
void doubleClick(POINT p) {
  click(p);
  click(p);
}
// A key press and release with no other key held.
void press(UINT vk) {
  HeadlessDriver::current()->key(vk, true);
  HeadlessDriver::current()->key(vk, false);
}

// How a pick in the list is confirmed.
enum class Confirm { Enter, DoubleClick, OpenButton };

// What pickAndConfirm picks and how it confirms; set before each run because a step takes no
// arguments of its own.
std::u16string g_pick;
Confirm g_confirm = Confirm::Enter;

// The click selects the row and puts its name in the field; Enter or the Open button then confirms
// that pick, while a double-click picks and confirms in one.
void pickAndConfirm(HWND dialog) {
  const POINT row = rowNamed(dialog, g_pick);
  if (g_confirm == Confirm::DoubleClick) {
    doubleClick(row);
    return;
  }
  click(row);
  if (g_confirm == Confirm::Enter) press(VK_RETURN);
  // The Open button is the dialog's IDOK button, clicked at its middle.
  if (g_confirm == Confirm::OpenButton) click(middleOnScreen(GetDlgItem(dialog, IDOK)));
}

// As the last step it ends a dialog the pick left open, and the run's call then returns FALSE.
void cancel(HWND dialog) { SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0); }

// Runs the dialog for real (GetOpenFileNameW or GetSaveFileNameW) in `initial` with the steps
// given, one per timer tick; the first message box it shows is answered by `button` (0: none, the
// box is cancelled).
BOOL runWithSteps(BOOL(WINAPI* run)(LPOPENFILENAMEW), OPENFILENAMEW& ofn, const std::u16string& initial,
                  std::vector<void (*)(HWND)> steps, int button = 0) {
  // steps is a copy owned by this call, so g_steps points at it only while the dialog runs and is
  // cleared before the copy goes away.
  g_steps = &steps;
  g_step = 0;
  // initial is a reference, so the pointer stays valid while run executes.
  ofn.lpstrInitialDir = initial.c_str();
  HeadlessDriver::current()->scriptRun();
  // Scripted before the run so the answer waits for the first box.
  if (button != 0) HeadlessDriver::current()->scriptButton(button);
  UINT_PTR timer = SetTimer(nullptr, 0, 5, nextStep);
  const BOOL chosen = run(&ofn);
  KillTimer(nullptr, timer);
  g_steps = nullptr;
  return chosen;
}

// Names that are ordinary on Linux but mean something else typed: spaces at either end, a quote,
// a drive letter, wildcards; and a name without an extension beside the same name with the
// default extension. Beside them the files a reading of the text as typed would take instead.
class PickedNamesTest : public winapi::testsupport::DialogCase {
 protected:
  // The other files are where a parse of the field text would land: "  .wav" trimmed gives ".wav",
  // "q?.wav" as a pattern matches "qa.wav", "star*.wav" matches "starry.wav", and "song" with the
  // default extension becomes "song.wav".
  void fill() override {
    for (const char* name : {"  .wav", "dq\".wav", "trail space.wav ", "Z:.wav", "q?.wav", "star*.wav", "song", ".wav",
                             "qa.wav", "starry.wav", "song.wav"}) {
      touch(dir.file(name));
    }
  }
};

TEST_F(PickedNamesTest, AFilePickedInTheListIsOpenedByItsOwnNameHoweverConfirmed) {
  // Each name is confirmed in a different way, so each way of confirming meets names with spaces,
  // wildcards or a quote.
  const std::pair<const char16_t*, Confirm> cases[] = {
      {u"  .wav", Confirm::Enter}, {u"dq\".wav", Confirm::DoubleClick}, {u"trail space.wav ", Confirm::OpenButton},
      {u"Z:.wav", Confirm::Enter}, {u"q?.wav", Confirm::DoubleClick},   {u"star*.wav", Confirm::OpenButton},
      {u"song", Confirm::Enter}};
  for (const auto& [name, confirm] : cases) {
    // A narrow copy for messages and windowsPath; every name here is plain ASCII, so each char16_t
    // fits in a char.
    const std::string shown(name, name + std::char_traits<char16_t>::length(name));
    // Cleared each pass so a box from an earlier name does not count against this one.
    driver->clearShownMessageBoxes();
    g_pick = name;
    g_confirm = confirm;
    Dialog d(OFN_EXPLORER | OFN_FILEMUSTEXIST);
    d.ofn.lpstrDefExt = u"wav";
    // cancel follows the pick so a dialog that did not accept it still ends; the call then returns
    // FALSE and the check fails.
    EXPECT_TRUE(runWithSteps(GetOpenFileNameW, d.ofn, dir.windowsPath(""), {pickAndConfirm, cancel})) << shown;
    EXPECT_EQ(std::u16string(d.file.data()), dir.windowsPath(shown)) << shown;
    // The name starts right after the folder's trailing backslash.
    EXPECT_EQ(d.ofn.nFileOffset, dir.windowsPath("").size()) << shown;
    // Any box means the dialog read the name some other way, so each box shown fails the case with
    // its text.
    for (const winapi::ShownMessageBox& box : driver->shownMessageBoxes()) {
      ADD_FAILURE() << shown << ": " << std::string(box.text.begin(), box.text.end());
    }
  }
}

TEST_F(PickedNamesTest, SeveralFilesPickedWithCtrlAreOpenedByTheirOwnNames) {
  Dialog d(OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
  const BOOL chosen = runWithSteps(GetOpenFileNameW, d.ofn, dir.windowsPath(""),
                                   {[](HWND dialog) {
                                      click(rowNamed(dialog, u"  .wav"));
                                      // Ctrl stays down across the steps, so each click below adds
                                      // its row to the selection.
                                      HeadlessDriver::current()->key(VK_CONTROL, true);
                                    },
                                    [](HWND dialog) {
                                      for (const char16_t* name : {u"dq\".wav", u"star*.wav", u"Z:.wav"}) {
                                        click(rowNamed(dialog, name));
                                      }
                                    },
                                    [](HWND) {
                                      // Ctrl is let go before Enter, so Enter confirms alone.
                                      HeadlessDriver::current()->key(VK_CONTROL, false);
                                      press(VK_RETURN);
                                    },
                                    cancel});
  ASSERT_TRUE(chosen);
  EXPECT_TRUE(driver->shownMessageBoxes().empty());
  std::vector<std::u16string> parts = texts(d.file.data());
  // The folder and the four names picked, each as its own NUL-ended text, with spaces, quote and
  // wildcard kept.
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_EQ(parts[0] + u"\\", dir.windowsPath(""));
  EXPECT_EQ(parts[1], u"  .wav");
  EXPECT_EQ(parts[2], u"dq\".wav");
  EXPECT_EQ(parts[3], u"star*.wav");
  EXPECT_EQ(parts[4], u"Z:.wav");
}

TEST_F(PickedNamesTest, TheSaveDialogAsksToReplaceThePickedFileAndSavesToIt) {
  // The picked file is the one replaced: not the name with its spaces trimmed, nor the name with
  // the default extension added.
  const std::pair<const char16_t*, Confirm> cases[] = {{u"  .wav", Confirm::DoubleClick}, {u"song", Confirm::Enter}};
  for (const auto& [name, confirm] : cases) {
    const std::string shown(name, name + std::char_traits<char16_t>::length(name));
    // clearAnswers drops any answer a pass left unused, so the IDYES scripted here answers this
    // pass's box.
    driver->clearAnswers();
    driver->clearShownMessageBoxes();
    g_pick = name;
    g_confirm = confirm;
    Dialog d(OFN_EXPLORER | OFN_OVERWRITEPROMPT);
    d.ofn.lpstrDefExt = u"wav";
    // IDYES answers the replace prompt, so the save goes ahead to the picked file.
    EXPECT_TRUE(runWithSteps(GetSaveFileNameW, d.ofn, dir.windowsPath(""), {pickAndConfirm, cancel}, IDYES)) << shown;
    EXPECT_EQ(std::u16string(d.file.data()), dir.windowsPath(shown)) << shown;
    const std::vector<winapi::ShownMessageBox> boxes = driver->shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << shown;
    // The prompt names the file picked, with its leading spaces and with no extension added.
    EXPECT_EQ(boxes[0].text, std::u16string(name) + u" already exists. Do you want to replace it?");
  }
}

TEST_F(PickedNamesTest, TextTypedOverAPickIsReadAsTyped) {
  // Statics because the step lambdas cannot capture.
  static LRESULT rowsAfterPattern = 0;
  static std::u16string fieldAfterPick;
  Dialog d(OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
  const BOOL chosen = runWithSteps(GetOpenFileNameW, d.ofn, dir.windowsPath(""),
                                   {[](HWND dialog) { click(rowNamed(dialog, u"star*.wav")); },
                                    [](HWND dialog) {
                                      // The user clicks into the name field and selects its text...
                                      fieldAfterPick = textOf(GetDlgItem(dialog, 1148));
                                      // The field is read in the step after the click, once the
                                      // dialog has handled it.
                                      click(middleOnScreen(GetDlgItem(dialog, 1148)));
                                      HeadlessDriver::current()->key(VK_CONTROL, true);
                                      HeadlessDriver::current()->key('A', true, 1);
                                      HeadlessDriver::current()->key('A', false);
                                    },
                                    [](HWND) {
                                      // ...and types a pattern over it: the list shows what matches.
                                      HeadlessDriver::current()->key(VK_CONTROL, false);
                                      // "star*" with Enter is a pattern, not a name, so the list
                                      // shows what matches and the dialog stays open.
                                      HeadlessDriver::current()->type(u"star*");
                                      press(VK_RETURN);
                                    },
                                    [](HWND dialog) {
                                      rowsAfterPattern = SendDlgItemMessageW(dialog, 1120, LB_GETCOUNT, 0, 0);
                                      // Ctrl+A again selects the pattern left in the field, so the
                                      // typing below replaces it.
                                      HeadlessDriver::current()->key(VK_CONTROL, true);
                                      HeadlessDriver::current()->key('A', true, 1);
                                      HeadlessDriver::current()->key('A', false);
                                    },
                                    [](HWND) {
                                      // Names typed in quotes are still several names.
                                      HeadlessDriver::current()->key(VK_CONTROL, false);
                                      // Quoted names separated by a space are split into two
                                      // names, both of which exist.
                                      HeadlessDriver::current()->type(u"\"qa.wav\" \"song.wav\"");
                                      press(VK_RETURN);
                                    },
                                    cancel});
  EXPECT_EQ(fieldAfterPick, u"star*.wav");
  EXPECT_EQ(rowsAfterPattern, 2);  // star*.wav, starry.wav
  ASSERT_TRUE(chosen);
  std::vector<std::u16string> parts = texts(d.file.data());
  // The folder and the two names typed; the earlier pick of star*.wav is not among them.
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[1], u"qa.wav");
  EXPECT_EQ(parts[2], u"song.wav");
}

// What the dialog showed after each step of a user's walk: the folder field and the list's rows.
struct Shown {
  // The folder field's text as textOf reads it.
  std::u16string folder;
  // -1 until look fills in the list's row count.
  LRESULT rows = -1;
};
// One entry per look; each walk clears it first.
std::vector<Shown> g_shown;

void look(HWND dialog) {
  g_shown.push_back(Shown{textOf(GetDlgItem(dialog, 1137)), SendDlgItemMessageW(dialog, 1120, LB_GETCOUNT, 0, 0)});
}

// Up is clicked with the mouse at its middle.
void clickUp(HWND dialog) { click(middleOnScreen(GetDlgItem(dialog, 1138))); }

// Steps of a walk through folders: a look at what the dialog shows, then Up, or Cancel.
void lookAndGoUp(HWND dialog) {
  look(dialog);
  clickUp(dialog);
}
void lookAndCancel(HWND dialog) {
  look(dialog);
  cancel(dialog);
}

// The folder removed during the walk; a global because the step cannot capture.
std::filesystem::path g_removed;

TEST_F(FileDialogTest, AFolderRemovedWhileShownIsSaidToBeGoneWhenEnteredOrGoneUpTo) {
  // gone holds one sub-folder, so entering it shows one row.
  std::filesystem::create_directories(dir.file("gone/inner"));
  g_removed = dir.file("gone");
  g_shown.clear();
  Dialog d(OFN_EXPLORER | OFN_FILEMUSTEXIST);
  // The steps: enter gone; look, remove it and enter inner; look and go up twice; look and cancel.
  // That makes four looks.
  EXPECT_FALSE(runWithSteps(GetOpenFileNameW, d.ofn, dir.windowsPath(""),
                            {[](HWND dialog) { doubleClick(rowNamed(dialog, u"gone")); },
                             [](HWND dialog) {
                               look(dialog);
                               // Another program removes the folder shown; its sub-folder's row
                               // is still there, and the user opens it.
                               ASSERT_EQ(lumetra::testlib::run({"rm", "-rf", g_removed.string()}).exitCode, 0);
                               // If the removal fails, the ASSERT returns from this step only, the
                               // double-click is skipped, and the timer still runs the later
                               // steps.
                               doubleClick(rowNamed(dialog, u"inner"));
                             },
                             lookAndGoUp, lookAndGoUp, lookAndCancel}));
  const std::u16string gone = dir.file("gone").u16string(), inner = dir.file("gone/inner").u16string();
  ASSERT_EQ(g_shown.size(), 4u);
  EXPECT_EQ(g_shown[0].folder, gone);
  EXPECT_EQ(g_shown[0].rows, 1);
  // The folder entered and the one gone up to show no rows, and the user was told why.
  EXPECT_EQ(g_shown[1].folder, inner);
  EXPECT_EQ(g_shown[1].rows, 0);
  EXPECT_EQ(g_shown[2].folder, gone);
  EXPECT_EQ(g_shown[2].rows, 0);
  EXPECT_EQ(g_shown[3].folder, dir.path().u16string());
  EXPECT_EQ(g_shown[3].rows, 5);  // alpha, Beta, a.MP3, b.wav, c.txt: the folder removed is no longer there
  const std::vector<winapi::ShownMessageBox> boxes = driver->shownMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  // Each box names the folder as the folder field shows it, then the reason.
  EXPECT_EQ(boxes[0].text, inner + u"\nThe folder does not exist.");
  EXPECT_EQ(boxes[1].text, gone + u"\nThe folder does not exist.");
  EXPECT_EQ(boxes[1].caption, u"Open");
  // The caption and type belong to a warning with only an OK button.
  EXPECT_EQ(boxes[1].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
}

// Run as another user (uid lumetra::testlib::kOtherUser), for whom the folders the test made as
// root, "theirs" (0000) and "home" (0711: others may pass through but not list it), cannot be
// read.
TEST(FileDialogHelper, DISABLED_EntersFoldersOfAnotherUserThatCannotBeRead) {
  // getuid is 0 for root, for whom the permission bits below would not stop a listing.
  ASSERT_NE(getuid(), 0u) << "as root every folder can be read";
  HeadlessDriver* driver = HeadlessDriver::current();
  // The parent test passes the folder it built through this variable.
  const char* base = std::getenv("LUMETRA_TEST_FOLDER");
  ASSERT_NE(base, nullptr);
  const std::filesystem::path folder(base);
  // Turns a host path into the Z: form, e.g. /tmp/x/home becomes Z:\tmp\x\home.
  const auto windowsForm = [](const std::filesystem::path& path) {
    std::u16string out = u"Z:" + path.u16string();
    for (char16_t& c : out) c = c == u'/' ? u'\\' : c;
    return out;
  };
  g_shown.clear();
  Dialog d(OFN_EXPLORER | OFN_FILEMUSTEXIST);
  // The walk: look and go up from home\public, look and go up from home, look in the base and
  // enter theirs, look and go up, look and cancel; five looks.
  EXPECT_FALSE(runWithSteps(GetOpenFileNameW, d.ofn, windowsForm(folder / "home" / "public"),
                            {lookAndGoUp, lookAndGoUp,
                             [](HWND dialog) {
                               look(dialog);
                               doubleClick(rowNamed(dialog, u"theirs"));
                             },
                             lookAndGoUp, lookAndCancel}));
  ASSERT_EQ(g_shown.size(), 5u);
  EXPECT_EQ(g_shown[0].rows, 1);  // song.wav
  EXPECT_EQ(g_shown[1].folder, (folder / "home").u16string());
  // home lets others pass through but not list, so it shows no rows and a box says it cannot be
  // read.
  EXPECT_EQ(g_shown[1].rows, 0);
  EXPECT_EQ(g_shown[2].folder, folder.u16string());
  EXPECT_EQ(g_shown[2].rows, 3);  // home, mine, theirs
  EXPECT_EQ(g_shown[3].folder, (folder / "theirs").u16string());
  EXPECT_EQ(g_shown[3].rows, 0);
  EXPECT_EQ(g_shown[4].folder, folder.u16string());
  std::vector<winapi::ShownMessageBox> boxes = driver->shownMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, (folder / "home").u16string() + u"\nThe folder cannot be read.");
  EXPECT_EQ(boxes[1].text, (folder / "theirs").u16string() + u"\nThe folder cannot be read.");

  // A dialog that starts in such a folder says so once it shows.
  driver->clearShownMessageBoxes();
  // Static so the capture-free step can store what it saw.
  static bool toldWhenShown = false;
  Dialog first(OFN_EXPLORER);
  EXPECT_FALSE(runWithSteps(GetOpenFileNameW, first.ofn, windowsForm(folder / "theirs"), {[](HWND dialog) {
                              const std::vector<winapi::ShownMessageBox> told =
                                  HeadlessDriver::current()->shownMessageBoxes();
                              // At the first step the box must already be shown, and owned by the
                              // dialog itself.
                              toldWhenShown = told.size() == 1 && told[0].owner == dialog;
                              cancel(dialog);
                            }}));
  EXPECT_TRUE(toldWhenShown);
}

// Builds the folders as the current user, then runs the disabled helper test as the other user
// with the folder and a HOME of its own in the environment.
TEST(FileDialogAsAnotherUser, AFolderThatCannotBeReadIsSaidSoWhenEnteredOrGoneUpTo) {
  const std::string unavailable = lumetra::testlib::otherUserUnavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  TempDir dir;
  namespace fs = std::filesystem;
  // 0755 on the base, so the other user can enter and list it.
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  fs::create_directories(dir.file("home/public"));
  touch(dir.file("home/public/song.wav"));
  fs::create_directory(dir.file("theirs"));
  fs::create_directory(dir.file("mine"));
  // mine belongs to the other user and is its HOME below.
  ASSERT_EQ(chown(dir.file("mine").c_str(), lumetra::testlib::kOtherUser, lumetra::testlib::kOtherUser), 0);
  // 0711: others may enter home but not list it.
  fs::permissions(dir.file("home"), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(dir.file("theirs"), fs::perms::none);
  lumetra::testlib::ChildProcess helper(
      lumetra::testlib::asOtherUser(
          {lumetra::testlib::selfPath().string(),
           "--gtest_filter=FileDialogHelper.DISABLED_EntersFoldersOfAnotherUserThatCannotBeRead",
           "--gtest_also_run_disabled_tests"}),
      {{"LUMETRA_TEST_FOLDER", dir.path().string()}, {"HOME", dir.file("mine").string()}}, true);
  // The helper's output is kept to show beside a nonzero exit code.
  const std::string output = helper.readOutputToEnd();
  // 60000 ms, one minute.
  ASSERT_TRUE(helper.wait(60000));
  EXPECT_EQ(helper.exitCode(), 0) << output;
}

TEST(DialogWords, EveryLanguageHasEveryTextWithItsMnemonicAndPlaceholder) {
  // Each problem is its own failure, so all are reported in one run.
  for (const std::string& problem : winapi::dialogs::textProblems()) ADD_FAILURE() << problem;
}

std::u16string g_caption;

// Stops its own timer at the first tick that finds a dialog, reads its caption and cancels, so
// each run ends after one look.
void CALLBACK readWords(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = FindWindowW(u"#32770", nullptr);
  if (dialog == nullptr) return;
  KillTimer(nullptr, id);
  g_caption = textOf(dialog);
  SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST(DialogWords, TheDialogsSpeakTheInterfaceLanguage) {
  // C and an unknown locale fall back to English.
  const std::pair<const char*, std::u16string> cases[] = {{"de_DE.UTF-8", u"Öffnen"},
                                                          {"pt_BR.UTF-8", u"Abrir"},
                                                          {"ja_JP.UTF-8", u"開く"},
                                                          {"sr_RS.UTF-8@latin", u"Otvori"},
                                                          {"C", u"Open"},
                                                          {"xx_YY.UTF-8", u"Open"}};
  for (const auto& [locale, caption] : cases) {
    Locale scoped(locale);
    Dialog d(OFN_EXPLORER);
    HeadlessDriver::current()->scriptRun();
    // The timer's id is not kept; readWords kills it once it finds the dialog.
    SetTimer(nullptr, 0, 5, readWords);
    // readWords cancels, so the call returns FALSE.
    EXPECT_FALSE(GetOpenFileNameW(&d.ofn));
    EXPECT_EQ(g_caption, caption) << locale;
  }
  Locale german("de_DE.UTF-8");
  // The colour dialog's texts come from the same table: under German this button's text is German,
  // with its & mnemonic.
  EXPECT_EQ(std::u16string(winapi::dialogs::text(winapi::dialogs::Text::DefineCustomColors)), u"&Farben definieren >>");
}

TEST(DialogWords, TheOpenDialogShowsTheWordsOfItsButtonsAndLabelsWholeInEveryLanguage) {
  for (const char* locale : winapi::testsupport::kWordyLocales) {
    Locale scoped(locale);
    Dialog d(OFN_EXPLORER);
    // Set to a failure text first, so if measureWordsAndCancel never ran the check below fails
    // with this text and the locale.
    winapi::testsupport::g_cutWords = "the dialog never showed";
    HeadlessDriver::current()->scriptRun();
    SetTimer(nullptr, 0, 5, winapi::testsupport::measureWordsAndCancel);
    EXPECT_FALSE(GetOpenFileNameW(&d.ofn));
    EXPECT_EQ(winapi::testsupport::g_cutWords, "") << locale;
  }
}

TEST(ColourDialog, TakesAScriptedColourAndCancelLeavesTheResult) {
  HeadlessDriver* driver = HeadlessDriver::current();
  // Answers left by earlier tests are dropped, so the first call has none and is cancelled at
  // once.
  driver->clearAnswers();
  COLORREF custom[16] = {};
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof cc;
  cc.lpCustColors = custom;
  cc.rgbResult = RGB(1, 2, 3);
  EXPECT_FALSE(ChooseColorW(&cc));
  // A cancel leaves rgbResult as it was.
  EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
  driver->scriptColour(RGB(10, 20, 30));
  ASSERT_TRUE(ChooseColorW(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30));
  cc.lStructSize = 4;
  // 4 bytes matches no layout of the structure, so the call fails before any dialog.
  EXPECT_FALSE(ChooseColorW(&cc));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
}

TEST(ColourDialog, TheFullPartKeepsItsEditsInStepAndAddsCustomColours) {
  HeadlessDriver* driver = HeadlessDriver::current();
  driver->clearAnswers();
  // Static for the capture-free step.
  static std::u16string read[6];
  std::vector<void (*)(HWND)> steps = {[](HWND dialog) {
    // The values expected for pure red below, 0, 240, 120, 255, 0, 0, show the order of the six
    // edits: hue, saturation, luminance, red, green, blue.
    for (int i = 0; i < 6; ++i) read[i] = textOf(GetDlgItem(dialog, 0x2BF + i));
    // Green typed: the colour and the hue, saturation and luminance follow.
    SetDlgItemTextW(dialog, 0x2C3, u"255");
    // Red 255 with green 255 is yellow: its hue of 60 degrees on a 240 scale is 60 × 240 / 360 =
    // 40, and its luminance, (255 + 0) / 2 = 127.5, on that scale is 127.5 × 240 / 255 = 120.
    EXPECT_EQ(textOf(GetDlgItem(dialog, 0x2BF)), u"40");
    EXPECT_EQ(textOf(GetDlgItem(dialog, 0x2C1)), u"120");
    // This click adds the current colour to the custom colours, which custom[0] holds after the
    // run.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(0x2C8, BN_CLICKED), 0);
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  }};
  g_steps = &steps;
  g_step = 0;
  COLORREF custom[16] = {};
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof cc;
  cc.lpCustColors = custom;
  cc.rgbResult = RGB(255, 0, 0);
  // CC_RGBINIT starts from the red set above; CC_FULLOPEN shows the part with the edits at once.
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  driver->scriptRun();
  UINT_PTR timer = SetTimer(nullptr, 0, 5, nextStep);
  ASSERT_TRUE(ChooseColorW(&cc));
  KillTimer(nullptr, timer);
  const std::u16string red[6] = {u"0", u"240", u"120", u"255", u"0", u"0"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(read[i], red[i]) << i;
  EXPECT_EQ(cc.rgbResult, RGB(255, 255, 0));
  EXPECT_EQ(custom[0], RGB(255, 255, 0));
  g_steps = nullptr;
}

}  // namespace
