/*
 * Installs a handler only while a signal keeps its default action, and restores that default; both
 * calls clear the mask, so other signals still arrive during the handler.
 */
#include "winapi/base/signals.h"

#include <signal.h>

namespace winapi {

bool handleUnlessHandled(int signal, void (*handler)(int), int flags) {
  struct sigaction old {};
  // A handler set with SA_SIGINFO lives in sa_sigaction, which may share storage with sa_handler,
  // so it counts as the program's own before sa_handler is compared.
  if (sigaction(signal, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) {
    return false;
  }
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  return sigaction(signal, &action, nullptr) == 0;
}

void restoreDefaultAction(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace winapi
