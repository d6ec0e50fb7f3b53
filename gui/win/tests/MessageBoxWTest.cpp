// The toolkit's information box: what reaches the window system's message box, and what the user
// sees of it.
#include "gui/win/MessageBoxW.h"

#include "gui/win/tests/BoxTestSupport.h"

#include <windows.h>
#include <afxwin.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Holds what the last message box call received, and how many calls were made.
struct Shown {
  int calls = 0;
  HWND owner = nullptr;
  std::u16string text;
  bool hasCaption = false;
  std::u16string caption;
  UINT type = 0;
};
Shown s_shown;
// The function that was in place before recordMessageBox, to which it passes each call on.
winapi::seam::MessageBoxFunction s_layers = nullptr;

// Records the call and then forwards it, so the driver still answers it; a null caption is kept as
// hasCaption false with an empty text.
int WINAPI recordMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  ++s_shown.calls;
  s_shown.owner = owner;
  s_shown.text = text;
  s_shown.hasCaption = caption != nullptr;
  s_shown.caption = caption != nullptr ? caption : u"";
  s_shown.type = type;
  return s_layers(owner, text, caption, type);
}

}  // namespace

TEST(MessageBoxW, ShowsInformationCaptionedWithTheApplicationsTitle) {
  s_shown = Shown();
  s_layers = winapi::seam::replaceMessageBoxW(&recordMessageBox);
  s::gui::win::MessageBoxW* box = s::gui::win::MessageBoxW::take();
  ASSERT_NE(box, nullptr);

  // The box also writes its text to stderr, and what it writes is checked below.
  testing::internal::CaptureStderr();
  EXPECT_EQ(box->showInformation(u"Nothing to convert\nDrop files on the window"), IDOK);
  const std::string withoutApplication = testing::internal::GetCapturedStderr();
  EXPECT_EQ(s_shown.type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
  EXPECT_EQ(s_shown.text, u"Nothing to convert\nDrop files on the window");
  EXPECT_FALSE(s_shown.hasCaption) << "no application object, no title";
  // Without an application object the stderr line is prefixed "Error: " and the window system's
  // box gets no caption.
  EXPECT_EQ(withoutApplication, "Error: Nothing to convert\nDrop files on the window\n");

  {
    // Constructing the MFC application object gives the box a title, which becomes both the stderr
    // prefix and the caption.
    CWinApp application(u"Lumetra Ünïcode");
    testing::internal::CaptureStderr();
    EXPECT_EQ(box->showInformation(u"Done"), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Lumetra Ünïcode: Done\n");
    EXPECT_EQ(s_shown.caption, u"Lumetra Ünïcode");
    EXPECT_EQ(s_shown.owner, nullptr) << "the application has no main window";
  }
  EXPECT_EQ(s_shown.calls, 2);
  box->release();
  // Passing nullptr to replaceMessageBoxW before leaving takes recordMessageBox out of the path,
  // so later tests do not reach the recorder.
  winapi::seam::replaceMessageBoxW(nullptr);
}

namespace {

using s::gui::win::MessageBoxW;

TEST(MessageBoxW, EachKindShowsItsTypeAndAnswersWhatWasPressed) {
  auto* driver = winapi::HeadlessDriver::current();
  driver->clearShownMessageBoxes();
  MessageBoxW* box = MessageBoxW::take();
  s::gui::IMessageBox* asked = box;
  testing::internal::CaptureStderr();

  EXPECT_EQ(asked->showInformation(u"i"), IDOK);
  EXPECT_EQ(asked->showWarning(u"w"), IDOK);
  EXPECT_EQ(asked->showError(u"e"), IDOK);
  // Each scriptButton answers only the next box; the boxes in between get no scripted button.
  driver->scriptButton(IDYES);
  EXPECT_TRUE(asked->askYesNo(u"yes?"));
  // Without a script the question box is left with its cancel answer, which askYesNo reports as
  // No.
  EXPECT_FALSE(asked->askYesNo(u"unanswered")) << "the box's own cancel answer is No";
  bool yes = true;
  driver->scriptButton(IDNO);
  // askYesNoCancel returns true when Yes or No was pressed and writes which through its out
  // parameter; the scripted No leaves yes false.
  EXPECT_TRUE(asked->askYesNoCancel(u"no?", &yes));
  EXPECT_FALSE(yes);
  driver->scriptButton(IDYES);
  EXPECT_TRUE(asked->askYesNoCancel(u"yes?", &yes));
  EXPECT_TRUE(yes);
  // No button is scripted, so this box is cancelled and the call returns false.
  EXPECT_FALSE(asked->askYesNoCancel(u"cancel?", &yes)) << "cancelled";
  testing::internal::GetCapturedStderr();

  const std::vector<winapi::ShownMessageBox> shown = driver->shownMessageBoxes();
  // One expected type per call above, in order: three plain kinds with their icons, two yes/no
  // questions and three yes/no/cancel questions.
  const std::vector<UINT> types{MB_ICONINFORMATION,
                                MB_ICONWARNING,
                                MB_ICONERROR,
                                MB_ICONQUESTION | MB_YESNO,
                                MB_ICONQUESTION | MB_YESNO,
                                MB_ICONQUESTION | MB_YESNOCANCEL,
                                MB_ICONQUESTION | MB_YESNOCANCEL,
                                MB_ICONQUESTION | MB_YESNOCANCEL};
  ASSERT_EQ(shown.size(), types.size());
  for (size_t i = 0; i < types.size(); ++i) {
    EXPECT_EQ(shown[i].type, types[i]) << "box " << i;
  }
  box->release();
}

TEST(MessageBoxW, AWorkersQuestionIsAskedOnTheWindowsThreadAndBelongsToIt) {
  auto* driver = winapi::HeadlessDriver::current();
  lumetra::testgui::ShownWindow window;
  window->show(true, true);
  driver->clearShownMessageBoxes();
  driver->scriptButton(IDYES);
  bool answer = false;
  testing::internal::CaptureStderr();
  // The question is asked from a worker thread, and its answer is read only after join.
  std::thread worker([&] { answer = window->askYesNo(u"Replace the file?"); });
  worker.join();
  window->showInformation(u"Done");
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(answer);
  const std::vector<winapi::ShownMessageBox> shown = driver->shownMessageBoxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, u"Replace the file?");
  // The worker's question is owned by the window, not by the worker, which has no window.
  EXPECT_EQ(shown[0].owner, window->getHandle()) << "the active window of the UI thread";
  EXPECT_EQ(shown[1].type, static_cast<UINT>(MB_ICONINFORMATION));
}

TEST(MessageBoxW, WithNoWindowActiveABoxBelongsToTheWindowOfItsThread) {
  // The user works in another program (whose drop the box answers): no window of this one is
  // active, and the box still belongs to the window on whose thread it shows, above it.
  auto* driver = winapi::HeadlessDriver::current();
  // A window that is taken but never shown or activated, so no window of the program is active.
  s::gui::win::Window* window = s::gui::win::Window::take();
  ASSERT_NE(window->getHandle(), nullptr);
  driver->clearShownMessageBoxes();
  testing::internal::CaptureStderr();
  window->showInformation(u"These files were not converted");
  // A thread without a window of its own has no window to give its box.
  MessageBoxW* box = MessageBoxW::take();
  box->showInformation(u"From a thread without a window");
  box->release();
  testing::internal::GetCapturedStderr();
  const std::vector<winapi::ShownMessageBox> shown = driver->shownMessageBoxes();
  ASSERT_EQ(shown.size(), 2u);
  // Both boxes showed while no window was active, yet the first still belongs to the window.
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(shown[0].owner, window->getHandle()) << "the window of the box's thread";
  EXPECT_EQ(shown[1].owner, nullptr);
  window->release();
}

}  // namespace
