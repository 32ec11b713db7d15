// The interruption handler: SIGINT, SIGTERM, SIGHUP and SIGQUIT are blocked in every thread and
// waited for by one thread of their own, which stops the run's pending files and then ends the
// process by the same signal; SIGPIPE is ignored.
#include <pthread.h>
#include <signal.h>

#include <initializer_list>

#include "../InterruptHandlerInternal.h"
#include "../KeyFileInternal.h"
#include "../ProgressLineInternal.h"
#include "files/PendingFileTable.h"

namespace {

sigset_t Interruptions;

// No thread takes the signals but this one, so nothing is cut short while the pending files go:
// publishing stops, the files being made are waited for, then all are removed (see the pending
// table's steps); only then does the signal's own action end every thread at once.
void* WaitForInterruption(void*) {
  int Signal = 0;
  while (sigwait(&Interruptions, &Signal) != 0) {
  }
  RestoreTerminalAfterPrompt();
  FPendingFileTable::Stop();
  EraseProgressLineOnSignal();
  signal(Signal, SIG_DFL);
  sigset_t Only;
  sigemptyset(&Only);
  sigaddset(&Only, Signal);
  pthread_sigmask(SIG_UNBLOCK, &Only, nullptr);
  raise(Signal);
  return nullptr;
}

}  // namespace

void InstallInterruptHandler() {
  sigemptyset(&Interruptions);
  for (const int Signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    // A signal ignored from the start (nohup, a background job) stays ignored.
    struct sigaction Current {};
    if (sigaction(Signal, nullptr, &Current) == 0 && Current.sa_handler != SIG_IGN) {
      sigaddset(&Interruptions, Signal);
    }
  }
  // Before any other thread starts, so that every thread inherits the mask.
  pthread_sigmask(SIG_BLOCK, &Interruptions, nullptr);
  pthread_t Thread;
  pthread_attr_t Attributes;
  pthread_attr_init(&Attributes);
  pthread_attr_setdetachstate(&Attributes, PTHREAD_CREATE_DETACHED);
  // Without its thread the signals would stay blocked for good: they take their default action.
  if (pthread_create(&Thread, &Attributes, WaitForInterruption, nullptr) != 0) {
    pthread_sigmask(SIG_UNBLOCK, &Interruptions, nullptr);
  }
  pthread_attr_destroy(&Attributes);
  struct sigaction Ignore {};
  Ignore.sa_handler = SIG_IGN;
  sigemptyset(&Ignore.sa_mask);
  sigaction(SIGPIPE, &Ignore, nullptr);
}
