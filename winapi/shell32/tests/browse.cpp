// The folder browser: the callback's messages and preselection, typed paths checked as folders,
// validation answered both ways, a folder removed while shown, item lists that name deep folders,
// and Cancel; its size, text, list rows and buttons at display scales 2 and 4 measured against
// scale 1.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "testlib/Process.h"
#include "testlib/TempDir.h"
#include "winapi/drivers/headless/HeadlessDriver.h"
#include "winapi/testsupport/DialogCase.h"
#include "winapi/testsupport/AtScale.h"
#include "winapi/testsupport/Locale.h"

#include <filesystem>
#include <string>
#include <vector>

using lumetra::testlib::TempDir;
using winapi::HeadlessDriver;

namespace {

// What the callback saw and how it is to answer, shared with it through BROWSEINFOW::lParam: every
// message in arrival order, the folder to select on BFFM_INITIALIZED (none when empty), the last
// selection reported, the text a validation failed on, and the value returned for that failure.
struct Log {
  std::vector<UINT> messages;
  std::u16string preselect;
  std::u16string selected;
  std::u16string failed;
  int validateAnswer = 0;
};

// Every message is logged, and three are acted on. On BFFM_INITIALIZED it selects preselect; the
// TRUE tells the dialog that lParam is a path string rather than an item list. On BFFM_SELCHANGED
// it turns the item list into a path. On BFFM_VALIDATEFAILEDW it keeps the rejected text and
// returns the configured answer. Every other message answers 0.
int CALLBACK recordingCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM data) {
  auto* log = reinterpret_cast<Log*>(data);
  log->messages.push_back(message);
  if (message == BFFM_INITIALIZED && !log->preselect.empty()) {
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(log->preselect.c_str()));
  }
  if (message == BFFM_SELCHANGED) {
    char16_t path[MAX_PATH] = {};
    // The buffer starts zeroed, so a list whose path cannot be written leaves selected empty
    // rather than holding stale text.
    SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path);
    log->selected = path;
  }
  if (message == BFFM_VALIDATEFAILEDW) {
    log->failed = reinterpret_cast<LPCWSTR>(lParam);
    return log->validateAnswer;
  }
  return 0;
}

// A path that does not fit MAX_PATH fails the current test without stopping it, and the buffer's
// contents are returned as they are.
std::u16string pathOf(PIDLIST_ABSOLUTE item) {
  char16_t path[MAX_PATH] = {};
  EXPECT_TRUE(SHGetPathFromIDListW(item, path));
  return path;
}

std::u16string withoutSeparator(std::u16string path) {
  while (path.size() > 3 && path.back() == u'\\') path.pop_back();
  return path;
}

// Each test starts with an existing out folder in dir and a new-style dialog with an edit box. The
// recording callback is wired to log, and name receives the chosen folder's display name. Tests
// add flags or script the driver before calling SHBrowseForFolderW.
class FolderDialogTest : public winapi::testsupport::DialogCase {
 protected:
  void fill() override {
    std::filesystem::create_directory(dir.file("out"));
    info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
    info.lpszTitle = u"Please select the output folder.";
    info.lpfn = recordingCallback;
    info.lParam = reinterpret_cast<LPARAM>(&log);
    info.pszDisplayName = name;
  }
  Log log;
  BROWSEINFOW info{};
  // The dialog writes the chosen item's display name here, so the buffer must hold MAX_PATH
  // characters.
  char16_t name[MAX_PATH] = {};
};

// The folder is scripted in its POSIX form, and it must come back in its Windows form, both as the
// item list's path and as the path the callback last reported.
TEST_F(FolderDialogTest, InitializedThenPreselectionThenTheChosenFolder) {
  log.preselect = dir.windowsPath("out");
  driver->scriptFolder(dir.file("out").u16string());  // the user's form
  PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(pathOf(item), dir.windowsPath("out"));
  EXPECT_EQ(std::u16string(name), u"out");
  ILFree(item);
  // The preselection's own selection change has to come right after BFFM_INITIALIZED. Later
  // messages may follow and are not checked.
  ASSERT_GE(log.messages.size(), 2u);
  EXPECT_EQ(log.messages[0], static_cast<UINT>(BFFM_INITIALIZED));
  EXPECT_EQ(log.messages[1], static_cast<UINT>(BFFM_SELCHANGED));
  EXPECT_EQ(log.selected, dir.windowsPath("out"));

  // Cancel, scripted or for want of an answer, chooses nothing.
  driver->scriptCancel();
  EXPECT_EQ(SHBrowseForFolderW(&info), nullptr);
  // The first call is cancelled by the script. This one has no script left to answer it, and it
  // must still return null rather than wait.
  EXPECT_EQ(SHBrowseForFolderW(&info), nullptr);
}

TEST_F(FolderDialogTest, APathNamingNoFolderIsValidatedOrRefused) {
  // Without BIF_VALIDATE: a message box, and the dialog stays (here: until nobody answers).
  driver->scriptFolder(dir.windowsPath("missing"));
  // Without BIF_VALIDATE the callback gets no failure message. Exactly one box is shown, and its
  // text only has to contain the phrase.
  EXPECT_EQ(SHBrowseForFolderW(&info), nullptr);
  ASSERT_EQ(driver->shownMessageBoxes().size(), 1u);
  EXPECT_NE(driver->shownMessageBoxes()[0].text.find(u"The folder does not exist."), std::u16string::npos);

  // With BIF_VALIDATE the callback receives the rejected text instead. The box count staying at 1
  // shows that no second box appeared.
  info.ulFlags |= BIF_VALIDATE;
  driver->scriptFolder(dir.windowsPath("missing"));
  EXPECT_EQ(SHBrowseForFolderW(&info), nullptr);
  EXPECT_EQ(log.failed, dir.windowsPath("missing"));
  EXPECT_EQ(driver->shownMessageBoxes().size(), 1u);
}

// The dialog run for real: a bad path kept by the callback's non-zero answer, then a good one.
Log* g_log = nullptr;
// These are globals because a TIMERPROC gets no user data. The test sets them before it starts its
// timer.
std::u16string g_good;
int g_tick = 0;

// Each tick looks for the dialog by its class and caption, and does nothing until the dialog is
// shown.
void CALLBACK drive(HWND, UINT, UINT_PTR, DWORD) {
  HWND dialog = FindWindowW(u"#32770", u"Browse For Folder");
  if (dialog == nullptr) return;
  HWND field = nullptr;
  // Every child is scanned, and the last one whose class is Edit is kept as the folder field.
  for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    char16_t cls[16] = {};
    GetClassNameW(c, cls, 16);
    if (std::u16string(cls) == u"Edit") field = c;
  }
  ASSERT_NE(field, nullptr);
  // The first tick does the whole exchange synchronously. IDOK with a name that is no folder goes
  // to the callback, which answers 1, so the dialog must still exist. Then the good path is typed
  // and Return is pressed and released through the driver's keyboard.
  if (g_tick++ == 0) {
    SetWindowTextW(field, u"no such folder");
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(g_log->failed, u"no such folder");
    SetWindowTextW(field, g_good.c_str());
    HeadlessDriver::current()->key(VK_RETURN, true);
    HeadlessDriver::current()->key(VK_RETURN, false);
  } else if (g_tick > 50) {
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  }
}

// The answer 1 makes the first OK fail to close the dialog. The good path, given in POSIX form,
// must then come back as the out folder in Windows form.
TEST_F(FolderDialogTest, AValidationAnsweredNonZeroKeepsTheDialog) {
  info.ulFlags |= BIF_VALIDATE;
  log.validateAnswer = 1;
  g_log = &log;
  g_good = dir.file("out").u16string();
  g_tick = 0;
  driver->scriptRun();
  // This is a thread timer with no window. Its 5 ms ticks are dispatched by the dialog's own
  // message loop while SHBrowseForFolderW blocks.
  UINT_PTR timer = SetTimer(nullptr, 0, 5, drive);
  PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
  KillTimer(nullptr, timer);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(pathOf(item), dir.windowsPath("out"));
  CoTaskMemFree(item);
  g_log = nullptr;
}

// Every locale in kWordyLocales gets its own dialog, closed by measureWordsAndCancel. A failure is
// reported with the locale that caused it.
TEST_F(FolderDialogTest, ShowsTheWordsOfItsButtonsAndLabelWholeInEveryLanguage) {
  for (const char* locale : winapi::testsupport::kWordyLocales) {
    winapi::testsupport::Locale scoped(locale);
    // The value is primed with a failure text, so the expected empty string can only come from a
    // measurement made on a dialog that was shown.
    winapi::testsupport::g_cutWords = "the dialog never showed";
    driver->scriptRun();
    SetTimer(nullptr, 0, 5, winapi::testsupport::measureWordsAndCancel);
    EXPECT_EQ(SHBrowseForFolderW(&info), nullptr);
    EXPECT_EQ(winapi::testsupport::g_cutWords, "") << locale;
  }
}

// A user's walk through the browser run for real, one step per timer tick: clicks at the screen
// points of rows and buttons, and what the dialog showed after each step (the folder field and
// the number of rows).
std::vector<void (*)(HWND)>* g_walk = nullptr;
// This is the index of the step to run next. walk uses the index and then advances it.
size_t g_walkStep = 0;
// There is one entry per call to see(): the folder field's text and the number of rows in the
// list.
std::vector<std::pair<std::u16string, LRESULT>> g_seen;
// The steps are captureless lambdas converted to plain function pointers, so the folder to remove
// has to reach them through a global.
std::filesystem::path g_removed;

// One step runs per tick once the dialog exists. When the steps run out, the timer kills itself,
// and the test kills it again after the dialog returns.
void CALLBACK walk(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = FindWindowW(u"#32770", u"Browse For Folder");
  if (dialog == nullptr) return;
  if (g_walkStep >= g_walk->size()) {
    KillTimer(nullptr, id);
    return;
  }
  (*g_walk)[g_walkStep++](dialog);
}

// The driver clicks at screen coordinates, so the point relative to the control is converted
// first. p is a copy, so the caller's point is left unchanged.
void clickAt(HWND control, POINT p) {
  ClientToScreen(control, &p);
  HeadlessDriver::current()->click(p.x, p.y);
}

// A client rectangle starts at 0,0, so half its right and bottom edges give the centre: 75,11 for
// a button 150 by 23.
void clickButton(HWND dialog, int id) {
  RECT r{};
  GetClientRect(GetDlgItem(dialog, id), &r);
  clickAt(GetDlgItem(dialog, id), POINT{r.right / 2, r.bottom / 2});
}

// Two clicks land at the same point, 30 pixels in from the row's left edge and halfway down it,
// and they have to count as a double click on that row.
void doubleClickRow(HWND dialog, int row) {
  HWND list = GetDlgItem(dialog, 0x3741);
  RECT r{};
  SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  clickAt(list, POINT{r.left + 30, (r.top + r.bottom) / 2});
  clickAt(list, POINT{r.left + 30, (r.top + r.bottom) / 2});
}

// The field text is read from the control with id 0x3744, and the row count from the list at
// 0x3741.
void see(HWND dialog) {
  char16_t field[1024] = {};
  GetDlgItemTextW(dialog, 0x3744, field, 1024);
  g_seen.emplace_back(field, SendDlgItemMessageW(dialog, 0x3741, LB_GETCOUNT, 0, 0));
}

// The walk expected here goes as follows. The double click enters gone, which shows one row,
// inner. Then gone is removed and inner is opened, which shows no rows. OK on inner must not
// choose it. Up leads back to gone, which is now missing and has no rows. Up again reaches dir,
// whose one row is out. Two boxes name inner, and the third names gone.
TEST_F(FolderDialogTest, AFolderRemovedWhileShownIsSaidToBeGoneAndIsNotChosen) {
  std::filesystem::create_directories(dir.file("gone/inner"));
  g_removed = dir.file("gone");
  log.preselect = dir.windowsPath("gone");  // the browser lists its parent with it selected
  g_seen.clear();
  std::vector<void (*)(HWND)> steps = {
      [](HWND dialog) { doubleClickRow(dialog, 0); },
      [](HWND dialog) {
        see(dialog);
        // Another program removes the folder shown; its
        // sub-folder's row is still there, and the user opens it.
        ASSERT_EQ(lumetra::testlib::run({"rm", "-rf", g_removed.string()}).exitCode, 0);
        doubleClickRow(dialog, 0);
      },
      [](HWND dialog) {
        see(dialog);
        clickButton(dialog, IDOK);
      },
      [](HWND dialog) {
        see(dialog);
        clickButton(dialog, 0x3750);  // Up
      },
      [](HWND dialog) {
        see(dialog);
        clickButton(dialog, 0x3750);
      },
      [](HWND dialog) {
        see(dialog);
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      }};
  g_walk = &steps;
  g_walkStep = 0;
  driver->scriptRun();
  UINT_PTR timer = SetTimer(nullptr, 0, 5, walk);
  // The walk ends with Cancel, so nothing is chosen despite the earlier OK click.
  EXPECT_EQ(SHBrowseForFolderW(&info), nullptr);
  KillTimer(nullptr, timer);
  g_walk = nullptr;

  const std::u16string gone = dir.file("gone").u16string(), inner = dir.file("gone/inner").u16string();
  // Exactly five entries are expected, one per see() call in steps two to six.
  ASSERT_EQ(g_seen.size(), 5u);
  EXPECT_EQ(g_seen[0], std::make_pair(gone, LRESULT{1}));
  // The folder entered shows no rows, and OK there does not choose it: the dialog stays.
  EXPECT_EQ(g_seen[1], std::make_pair(inner, LRESULT{0}));
  EXPECT_EQ(g_seen[2], std::make_pair(inner, LRESULT{0}));
  EXPECT_EQ(g_seen[3], std::make_pair(gone, LRESULT{0}));
  EXPECT_EQ(g_seen[4], std::make_pair(dir.path().u16string(), LRESULT{1}));  // out
  const std::vector<winapi::ShownMessageBox> boxes = driver->shownMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, inner + u"\nThe folder does not exist.");
  EXPECT_EQ(boxes[1].text, inner + u"\nThe folder does not exist.");
  EXPECT_EQ(boxes[2].text, gone + u"\nThe folder does not exist.");
  EXPECT_EQ(boxes[2].caption, u"Browse For Folder");
}

// The 25-character name is appended until the POSIX path reaches 300 characters. Its Windows form,
// Z: followed by the same characters, then exceeds MAX_PATH (260), so only a larger buffer can
// hold it.
TEST_F(FolderDialogTest, ADeepFolderFitsOnlyALargerBuffer) {
  std::filesystem::path deep = dir.path();
  while (deep.string().size() < 300) deep /= "a-rather-long-folder-name";
  std::filesystem::create_directories(deep);
  driver->scriptFolder(deep.u16string());
  PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
  ASSERT_NE(item, nullptr);
  // The buffer is primed with x, so the next check proves that the failed call wrote an empty
  // string instead of leaving the buffer alone.
  char16_t small[MAX_PATH] = {u'x'};
  EXPECT_FALSE(SHGetPathFromIDListW(item, small));
  EXPECT_EQ(small[0], 0);
  std::vector<char16_t> large(32768);
  ASSERT_TRUE(SHGetPathFromIDListEx(item, large.data(), static_cast<DWORD>(large.size()), GPFIDL_DEFAULT));
  std::u16string expected = u"Z:" + deep.u16string();
  for (char16_t& c : expected) c = c == u'/' ? u'\\' : c;
  // A trailing backslash in the returned path is stripped before the comparison.
  EXPECT_EQ(withoutSeparator(large.data()), expected);
  ILFree(item);
}

// Opens the browser on the home folder with its first sub-folder selected and prints what the
// dialog measures in its painted pixels and rectangles.
TEST(ScaleHelper, DISABLED_MeasuresTheFolderBrowser) {
  using namespace winapi::testsupport;
  ASSERT_TRUE(useParentsScreen());
  BROWSEINFOW info{};
  info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
  info.lpszTitle = u"THE CAPITALS OF THE TITLE";
  // A captureless lambda converts to the callback type. It selects Alpha under HOME so that the
  // list has a highlighted row to measure.
  info.lpfn = [](HWND dialog, UINT message, LPARAM, LPARAM) -> int {
    if (message == BFFM_INITIALIZED) {
      const std::u16string first = std::filesystem::path(std::getenv("HOME")).append("Alpha").u16string();
      SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(first.c_str()));
    }
    return 0;
  };
  lookAtDialog([&] { EXPECT_EQ(SHBrowseForFolderW(&info), nullptr); },
               [&](HWND dialog) {
                 const Picture picture = surfaceOf(dialog);
                 RECT client{};
                 GetClientRect(dialog, &client);
                 printMeasure("client_width", client.right);
                 printMeasure("client_height", client.bottom);
                 const RECT title = placeInSurface(dialog, FindWindowExW(dialog, nullptr, u"Static", info.lpszTitle));
                 // The box of ink pixels inside the title's rectangle is measured. The title is
                 // all capitals, so its height is the height of the capitals.
                 const RECT capitals = boundsIn(picture, title, isInk);
                 printMeasure("title_capitals", capitals.bottom - capitals.top);
                 RECT button = placeInSurface(dialog, GetDlgItem(dialog, IDOK));
                 printMeasure("button_width", button.right - button.left);
                 printMeasure("button_height", button.bottom - button.top);
                 // Shrinking the rectangle by 4 pixels on every side keeps the button's own border
                 // out of the ink search, so only the caption's letters count.
                 InflateRect(&button, -4, -4);
                 const RECT caption = boundsIn(picture, button, isInk);
                 printMeasure("button_capitals", caption.bottom - caption.top);
                 // The selected row: its highlight, and the folder's glyph on it.
                 const COLORREF c = GetSysColor(COLOR_HIGHLIGHT);
                 // A COLORREF holds red in its low byte, and the picture's pixels are compared
                 // with red in the high byte. The channels are therefore repacked: RGB(0x33, 0x66,
                 // 0x99) becomes 0x336699.
                 const uint32_t highlight = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
                 const RECT list = clientInSurface(dialog, FindWindowExW(dialog, nullptr, u"ListBox", nullptr));
                 // The selected row is the box of pixels that exactly equal the highlight colour.
                 const RECT row = boundsIn(picture, list, [highlight](uint32_t p) { return p == highlight; });
                 printMeasure("row_height", row.bottom - row.top);
                 const std::vector<Shape> onRow =
                     shapesIn(picture, row, [highlight](uint32_t p) { return p != highlight; });
                 // The glyph is the first shape of other pixels on that row, or 0 by 0 when there
                 // is none.
                 const SIZE glyph = onRow.empty() ? SIZE{} : onRow.front().size();
                 printMeasure("glyph_width", glyph.cx);
                 printMeasure("glyph_height", glyph.cy);
               });
}

// HOME is a temporary folder holding only Alpha and Beta, so every measurement sees the same list.
// The helper is measured at 1920x1080 and at 2 and 4 times that size.
TEST(FolderBrowserScale, TheBrowserTakesItsSizeTextRowsAndButtonsAtTheScale) {
  using namespace winapi::testsupport;
  TempDir home;
  std::filesystem::create_directory(home.file("Alpha"));
  std::filesystem::create_directory(home.file("Beta"));
  const lumetra::testlib::Environment environment{{"HOME", home.path().string()}};
  const char* helper = "ScaleHelper.DISABLED_MeasuresTheFolderBrowser";
  // Every measurement at a larger scale is compared with these values at scale 1.
  const Measures one = measuredOn(helper, 1920, 1080, environment);
  for (int scale : {2, 4}) {
    const Measures at = measuredOn(helper, 1920 * scale, 1080 * scale, environment);
    // The dialog's design at 96 DPI is drawn at the scale: its size, rows, glyphs and buttons are
    // the scale's multiple; the texts follow the font's size in whole pixels.
    for (const char* name : {"client_width", "client_height", "button_width", "button_height", "row_height",
                             "glyph_width", "glyph_height"}) {
      // Exact multiples are required: a row 20 pixels high at scale 1 must be 40 at scale 2 and 80
      // at scale 4. Text heights are checked with aboutTimes instead, since they follow a font
      // size rounded to whole pixels.
      EXPECT_TRUE(exactlyTimes(scale, one, at, name));
    }
    for (const char* name : {"title_capitals", "button_capitals"}) EXPECT_TRUE(aboutTimes(scale, one, at, name));
  }
}

}  // namespace
