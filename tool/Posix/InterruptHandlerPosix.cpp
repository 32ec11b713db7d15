// The interruption handler over sigaction: SIGINT, SIGTERM, SIGHUP and SIGQUIT remove the pending
// files, then end the process by the same signal; SIGPIPE is ignored.
#include <signal.h>

#include <initializer_list>

#include "../InterruptHandlerInternal.h"
#include "../KeyFileInternal.h"
#include "../ProgressLineInternal.h"
#include "files/PendingFileTable.h"

namespace {

// Async-signal-safe only. SA_RESETHAND has put the default action back already, so raising the
// signal again ends the process once the handler returns and the signal is unblocked.
void HandleInterruption(int Signal) {
  RestoreTerminalAfterPrompt();
  FPendingFileTable::RemoveAll();
  EraseProgressLineOnSignal();
  raise(Signal);
}

}  // namespace

void InstallInterruptHandler() {
  struct sigaction Action {};
  Action.sa_handler = HandleInterruption;
  Action.sa_flags = SA_RESETHAND;
  sigemptyset(&Action.sa_mask);
  for (const int Signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    // A signal ignored from the start (nohup, a background job) stays ignored.
    struct sigaction Current {};
    if (sigaction(Signal, nullptr, &Current) == 0 && Current.sa_handler != SIG_IGN) {
      sigaction(Signal, &Action, nullptr);
    }
  }
  struct sigaction Ignore {};
  Ignore.sa_handler = SIG_IGN;
  sigemptyset(&Ignore.sa_mask);
  sigaction(SIGPIPE, &Ignore, nullptr);
}
