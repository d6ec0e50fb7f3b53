// The process's handling of signals, set where the program has not set its own.
#pragma once

namespace winapi {

/// Sets `handler` (with `flags`, SA_RESTART say) for `signal` while the signal still has its
/// default action: a handling the program set up itself, or a signal a parent made the process
/// ignore (nohup), is kept. SIG_IGN may stand for the handler. True when it was set.
bool handleUnlessHandled(int signal, void (*handler)(int), int flags = 0);

/// Gives `signal` its default action back. Safe in a signal handler and in a child between fork
/// and exec.
void restoreDefaultAction(int signal);

}  // namespace winapi
