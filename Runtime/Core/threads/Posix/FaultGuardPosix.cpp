// The fault guard of worker threads: SIGSEGV, SIGBUS, SIGFPE and SIGILL raised inside a
// guarded work jump back to the guard on the thread's own signal stack; anywhere else they take
// the action that was in place before ours.
#include <setjmp.h>
#include <signal.h>
#include <unistd.h>

#include <mutex>

#include "../ThreadPlatformInternal.h"
#include "memory/Memory.h"

namespace {

const int GuardedSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int NumGuardedSignals = sizeof(GuardedSignals) / sizeof(GuardedSignals[0]);
struct sigaction PreviousActions[NumGuardedSignals];

// A fault while the report of an earlier one is made ends the process at once.
constexpr int FaultWhileReportingExitCode = 777004;

// Room for our handler and for a sanitizer's report when the fault is passed on.
constexpr uint64 SignalStackSize = 256 * 1024;

enum class EGuardState { Running, Reporting };

struct FGuardFrame {
  sigjmp_buf Jump;
  volatile EGuardState State;
};

thread_local FGuardFrame* CurrentGuard = nullptr;

void PassOn(int Signal, siginfo_t* Info, void* Context) {
  for (int Slot = 0; Slot < NumGuardedSignals; ++Slot) {
    if (GuardedSignals[Slot] != Signal) {
      continue;
    }
    const struct sigaction& Previous = PreviousActions[Slot];
    if ((Previous.sa_flags & SA_SIGINFO) != 0 && Previous.sa_sigaction != nullptr) {
      Previous.sa_sigaction(Signal, Info, Context);
      return;
    }
    if ((Previous.sa_flags & SA_SIGINFO) == 0 && Previous.sa_handler != SIG_DFL &&
        Previous.sa_handler != SIG_IGN) {
      Previous.sa_handler(Signal);
      return;
    }
  }
  // The default action: a real fault happens again when the instruction reruns; a signal sent
  // by kill or raise has to be sent again.
  signal(Signal, SIG_DFL);
  if (Info->si_code <= 0) {
    raise(Signal);
  }
}

void OnFaultSignal(int Signal, siginfo_t* Info, void* Context) {
  FGuardFrame* Guard = CurrentGuard;
  if (Guard != nullptr) {
    if (Guard->State == EGuardState::Reporting) {
      _exit(FaultWhileReportingExitCode);
    }
    siglongjmp(Guard->Jump, 1);
  }
  PassOn(Signal, Info, Context);
}

void InstallFaultHandlers() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    struct sigaction Action = {};
    Action.sa_sigaction = OnFaultSignal;
    Action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&Action.sa_mask);
    for (int Slot = 0; Slot < NumGuardedSignals; ++Slot) {
      sigaction(GuardedSignals[Slot], &Action, &PreviousActions[Slot]);
    }
  });
}

// Gives the calling thread a signal stack of its own for its life in the guard, so that a fault
// caused by running out of stack can still be handled.
class FSignalStack {
 public:
  FSignalStack() : Memory(Allocate(SignalStackSize)) {
    stack_t Stack = {};
    Stack.ss_sp = Memory;
    Stack.ss_size = SignalStackSize;
    sigaltstack(&Stack, &Previous);
  }
  ~FSignalStack() {
    sigaltstack(&Previous, nullptr);
    Release(Memory);
  }

 private:
  void* Memory;
  stack_t Previous = {};
};

}  // namespace

bool RunFaultGuarded(void (*Body)(void*), void (*OnFault)(void*), void* Argument) {
  InstallFaultHandlers();
  FSignalStack SignalStack;
  FGuardFrame Frame;
  Frame.State = EGuardState::Running;
  FGuardFrame* const Outer = CurrentGuard;
  CurrentGuard = &Frame;
  // The mask is saved so that the jump out of the handler unblocks the signal again.
  if (sigsetjmp(Frame.Jump, 1) == 0) {
    Body(Argument);
    CurrentGuard = Outer;
    return true;
  }
  Frame.State = EGuardState::Reporting;
  OnFault(Argument);
  CurrentGuard = Outer;
  return false;
}
