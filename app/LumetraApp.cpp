// The program's application object and its start-up.
#include "app/LumetraApp.h"

#include "app/dialogs/effect/Dialog.h"
#include "app/win/AppBase.h"
#include "app/win/AppWindow.h"
#include "app/win/Desktop.h"
#include "app/win/DisplayScale.h"
#include "app/win/StartUpHooks.h"
#include "app/win/StartUpTimes.h"
#include "core/process/commandline/win/CommandLine.h"
#include "platform/lang/Localizer.h"
#include "platform/system/win/OsVersion.h"

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

// The single application object; as a static it exists before the framework's entry point calls
// `InitInstance` on it.
CLumetraApp theApp;

namespace s::app::win {

namespace {

// Written only by `runMainDialog` and read from any thread through `getMainDialog`; the release
// stores pair with the acquire load, so a reader that sees the pointer also sees everything `bind`
// set on it.
std::atomic<sound::gui::dialogs::effect::Dialog*> s_mainDialog{nullptr};

}  // namespace

void runMainDialog(AppBase* appBase, AppWindow* mainWindow) {
  // A null dialog means nothing runs; `InitInstance` then gives back its own objects as usual.
  sound::gui::dialogs::effect::Dialog* dialog = sound::gui::dialogs::effect::Dialog::take();
  if (dialog == nullptr) {
    return;
  }
  dialog->bind(mainWindow, appBase->getSettings(), appBase->getLocalizer());
  // Published only after `bind`, so `getMainDialog` never hands out a dialog that lacks its window
  // description, settings or localizer.
  s_mainDialog.store(dialog, std::memory_order_release);
  dialog->runWindow();
  // Cleared before the dialog is given back, so no reader can obtain it while it is being
  // released.
  s_mainDialog.store(nullptr, std::memory_order_release);
  // The release waits until the task is idle.
  dialog->release();
}

sound::gui::dialogs::effect::Dialog* getMainDialog() {
  return s_mainDialog.load(std::memory_order_acquire);
}

void nameApplication(CWinApp* app, AppBase* appBase) {
  // Static because `m_pszAppName` keeps only the pointer: the text must outlive this call for the
  // rest of the program.
  static std::u16string s_name;
  lang::Localizer* localizer = appBase->getLocalizer();
  const WCHAR* title = localizer != nullptr ? localizer->getText(AppBase::kTitleTextId) : nullptr;
  // A missing localizer, or an absent or empty title, leaves the framework's own name in place.
  if (title == nullptr || *title == 0) {
    return;
  }
  s_name = title;
  app->m_pszAppName = s_name.c_str();
}

bool hasDisplay() {
  const char* chosen = std::getenv("LUMETRA_DISPLAY");
  const char* display = std::getenv("DISPLAY");
  // Either variable counts only when it is set to a non-empty value.
  return (chosen != nullptr && *chosen != 0) || (display != nullptr && *display != 0);
}

}  // namespace s::app::win

BOOL CLumetraApp::InitInstance() {
  using s::app::win::AppBase;
  using s::app::win::AppWindow;
  using s::app::win::markStartUp;
  using s::app::win::StartUpStep;
  markStartUp(StartUpStep::Entry);

  // A window no one can see or close is of no use: without a display the program says so.
  if (!s::app::win::hasDisplay()) {
    std::fputs("lumetra: no display: set DISPLAY to an X server\n", stderr);
    std::exit(1);
  }
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), 0xFF};
  InitCommonControlsEx(&controls);
  CWinApp::InitInstance();
  // The libraries below reach the program only through their hooks; all are filled before the
  // first window.
  s::app::win::installStartUpHooks();
  markStartUp(StartUpStep::Hooks);

  AppBase* appBase = AppBase::take();
  if (appBase == nullptr) {
    // FALSE here also ends the program without the framework's message loop.
    return FALSE;
  }
  appBase->initialize(this);
  s::app::win::nameApplication(this, appBase);
  // The scale multiplies the window's base size: at scale 2 the description asks for 500 by 500.
  const int32_t scale = static_cast<int32_t>(s::app::win::getDisplayScale());
  AppWindow* mainWindow = AppWindow::take();
  if (mainWindow == nullptr) {
    appBase->release();
    return FALSE;
  }
  mainWindow->initialize(appBase, u"MainWindow", appBase->getEditionName(), 250 * scale,
                         250 * scale, u"Close", appBase->getSkinner(), nullptr);
  markStartUp(StartUpStep::WindowDescription);

  // The version is queried only if no earlier query is visible through the acquire load.
  if (!s::system::win::osQueried.load(std::memory_order_acquire)) {
    s::system::win::queryWindowsVersion();
  }
  // Older systems end silently, before any window opens.
  if (s::app::win::isSupportedWindowsVersion(s::system::win::osIsNt, s::system::win::osMajor,
                                             s::system::win::osMinor)) {
    s::process::commandline::win::CommandLine* commandLine = appBase->getCommandLine();
    // Only a start with no command-line arguments reaches `openProductPageIfSilentFlag`.
    if (commandLine == nullptr || commandLine->getCount() == 0) {
      appBase->openProductPageIfSilentFlag();
    }
    // A true answer skips the dialog entirely; the step is marked only when this copy goes on to
    // run it.
    if (!appBase->detectRunningInstance(true, false, true)) {
      markStartUp(StartUpStep::InstanceCheck);
      s::app::win::runMainDialog(appBase, mainWindow);
    }
  }
  // Both objects are given back on every path past their creation, whether or not the dialog ran.
  appBase->release();
  mainWindow->release();
  // Always FALSE, so the framework never enters its own message loop and the process ends once
  // this returns.
  return FALSE;
}
