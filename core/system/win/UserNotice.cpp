// The notice hook and the application's message box.
#include "core/system/win/UserNotice.h"

#include <windows.h>
#include <afxwin.h>

#include <atomic>

namespace s::system::win {

namespace {

std::atomic<InformationNotice> s_notice{nullptr};

}  // namespace

InformationNotice setInformationNotice(InformationNotice notice) {
  return s_notice.exchange(notice);
}

InformationNotice getInformationNotice() { return s_notice.load(); }

void showInformation(const WCHAR* text) {
  if (InformationNotice notice = s_notice.load()) {
    notice(text);
    return;
  }
  showApplicationMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

int showApplicationMessageBox(const WCHAR* text, UINT type) {
  CWinApp* app = AfxGetApp();
  HWND owner = ::GetActiveWindow();
  // With no window of the program active (the user works in another program, whose drop the
  // box answers), the box belongs to the window of the thread it is shown on, the thread's main
  // window as the framework keeps it: a box without an owner would open under a window kept on
  // top, out of sight.
  CWinThread* thread = AfxGetThread();
  if (owner == nullptr && thread != nullptr && thread->m_pMainWnd != nullptr) {
    owner = thread->m_pMainWnd->GetSafeHwnd();
  }
  if (owner == nullptr && app != nullptr && app->m_pMainWnd != nullptr) {
    owner = app->m_pMainWnd->GetSafeHwnd();
  }
  const WCHAR* caption = app != nullptr ? app->m_pszAppName : nullptr;
  return ::MessageBoxW(owner, text, caption, type);
}

}  // namespace s::system::win
