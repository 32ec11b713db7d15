// The fault guard of worker threads: a vectored exception handler sends a hardware fault raised
// inside a guarded work back to its guard; every other exception, and any fault outside a
// guard, goes on to the handlers that were there before (no __try: mingw has none).
#include <malloc.h>

#include <mutex>

#include "../ThreadPlatformInternal.h"
#include "Windows/WindowsHeaders.h"

namespace {

// A fault while the report of an earlier one is made ends the process at once.
constexpr UINT FaultWhileReportingExitCode = 777004;

// Room on the faulting thread's stack for the handler after a stack overflow.
constexpr ULONG StackOverflowReserve = 64 * 1024;

enum class EGuardState { Running, Reporting };

struct FGuardFrame {
  // __builtin_setjmp's buffer: it restores only the frame, stack and resume address, without
  // the unwinding that the C library's longjmp would try through the system's handler frames.
  void* Jump[5];
  volatile EGuardState State;
  volatile DWORD Code;
};

thread_local FGuardFrame* CurrentGuard = nullptr;

// The codes of faults in the code itself; C++ exceptions and the like are raised as exceptions
// too and must pass.
bool IsHardwareFault(DWORD Code) {
  switch (Code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_STACK_OVERFLOW:
      return true;
    default:
      return false;
  }
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* Pointers) {
  FGuardFrame* Guard = CurrentGuard;
  if (Guard == nullptr || !IsHardwareFault(Pointers->ExceptionRecord->ExceptionCode)) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  if (Guard->State == EGuardState::Reporting) {
    TerminateProcess(GetCurrentProcess(), FaultWhileReportingExitCode);
  }
  Guard->Code = Pointers->ExceptionRecord->ExceptionCode;
  __builtin_longjmp(Guard->Jump, 1);
}

void InstallFaultHandler() {
  static std::once_flag Once;
  std::call_once(Once, [] { AddVectoredExceptionHandler(1, OnException); });
}

}  // namespace

bool RunFaultGuarded(void (*Body)(void*), void (*OnFault)(void*), void* Argument) {
  InstallFaultHandler();
  ULONG Reserve = StackOverflowReserve;
  SetThreadStackGuarantee(&Reserve);
  FGuardFrame Frame;
  Frame.State = EGuardState::Running;
  Frame.Code = 0;
  FGuardFrame* const Outer = CurrentGuard;
  CurrentGuard = &Frame;
  if (__builtin_setjmp(Frame.Jump) == 0) {
    Body(Argument);
    CurrentGuard = Outer;
    return true;
  }
  Frame.State = EGuardState::Reporting;
  if (Frame.Code == EXCEPTION_STACK_OVERFLOW) {
    // The overflow used up the stack's guard page; without it a second overflow would not be
    // caught at all.
    _resetstkoflw();
  }
  OnFault(Argument);
  CurrentGuard = Outer;
  return false;
}
