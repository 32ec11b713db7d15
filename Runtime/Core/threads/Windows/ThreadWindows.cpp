// Worker threads over the Windows thread calls: creation suspended then resumed, joining,
// suspension, affinity, descriptions and priorities.
#include <atomic>
#include <utility>

#include "../ThreadPlatformInternal.h"
#include "Windows/ScopedHandle.h"
#include "Windows/WideCall.h"

struct FThreadHandle {
  FScopedHandle Thread;
  std::atomic<bool> bSuspended{false};
};

namespace {

// Owned by the new thread, so that the handle may be closed while the thread still runs.
struct FThreadStart {
  void (*Entry)(void*);
  void* Argument;
};

DWORD WINAPI ThreadEntry(LPVOID Argument) {
  const FThreadStart Start = *static_cast<FThreadStart*>(Argument);
  delete static_cast<FThreadStart*>(Argument);
  Start.Entry(Start.Argument);
  return 0;
}

// The system's own priority steps are the runtime's values.
static_assert(THREAD_PRIORITY_LOWEST == -2 && THREAD_PRIORITY_BELOW_NORMAL == -1 &&
                  THREAD_PRIORITY_NORMAL == 0 && THREAD_PRIORITY_ABOVE_NORMAL == 1 &&
                  THREAD_PRIORITY_HIGHEST == 2,
              "Windows priority steps");

// Made on first use, so that a worker started while static objects are made finds it too.
DWORD WorkerSlot() {
  static const DWORD Slot = TlsAlloc();
  return Slot;
}

using FSetThreadDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);

// Windows before 10 (1607) has no thread descriptions; there a name only stays with the caller.
FSetThreadDescription FindSetThreadDescription() {
  const HMODULE Kernel = GetModuleHandleW(L"kernel32.dll");
  return Kernel == nullptr ? nullptr
                           : reinterpret_cast<FSetThreadDescription>(reinterpret_cast<void*>(
                                 GetProcAddress(Kernel, "SetThreadDescription")));
}

}  // namespace

FThreadHandle* CreatePlatformThread(uint64 StackSize, void (*Entry)(void*), void* Argument) {
  FThreadStart* Start = new FThreadStart{Entry, Argument};
  DWORD ThreadId = 0;
  // Created suspended so that the handle is stored before the thread can run.
  FScopedHandle Thread(CreateThread(nullptr, static_cast<SIZE_T>(StackSize), ThreadEntry, Start,
                                    CREATE_SUSPENDED | STACK_SIZE_PARAM_IS_A_RESERVATION,
                                    &ThreadId));
  if (!Thread.IsValid()) {
    delete Start;
    return nullptr;
  }
  FThreadHandle* Handle = new FThreadHandle();
  Handle->Thread = std::move(Thread);
  ResumeThread(Handle->Thread.Get());
  return Handle;
}

void JoinPlatformThread(FThreadHandle* Handle) {
  WaitForSingleObject(Handle->Thread.Get(), INFINITE);
}

void ClosePlatformThread(FThreadHandle* Handle) {
  delete Handle;
}

void SuspendPlatformThread(FThreadHandle* Handle) {
  if (Handle->bSuspended.exchange(true)) {
    return;
  }
  if (SuspendThread(Handle->Thread.Get()) == static_cast<DWORD>(-1)) {
    Handle->bSuspended.store(false);
    return;
  }
  // SuspendThread only asks; reading the context waits until the thread has really stopped.
  CONTEXT Context = {};
  Context.ContextFlags = CONTEXT_CONTROL;
  GetThreadContext(Handle->Thread.Get(), &Context);
}

void ResumePlatformThread(FThreadHandle* Handle) {
  if (Handle->bSuspended.exchange(false)) {
    ResumeThread(Handle->Thread.Get());
  }
}

void* GetCurrentWorkerSlot() {
  return TlsGetValue(WorkerSlot());
}

void SetCurrentWorkerSlot(void* Worker) {
  TlsSetValue(WorkerSlot(), Worker);
}

uint32 GetCurrentPlatformThreadId() {
  return static_cast<uint32>(GetCurrentThreadId());
}

void SetCurrentThreadAffinity(uint64 AffinityMask) {
  DWORD_PTR ProcessMask = 0;
  DWORD_PTR SystemMask = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &ProcessMask, &SystemMask)) {
    return;
  }
  // The system refuses a mask with any processor outside the process's; keep the usable ones.
  const DWORD_PTR Usable = static_cast<DWORD_PTR>(AffinityMask) & ProcessMask;
  if (Usable != 0) {
    SetThreadAffinityMask(GetCurrentThread(), Usable);
  }
}

void SetCurrentThreadName(const FWideString& Name) {
  static const FSetThreadDescription SetDescription = FindSetThreadDescription();
  if (SetDescription != nullptr) {
    SetDescription(GetCurrentThread(), AsWideCall(Name.Text()));
  }
}

void SetPlatformThreadPriority(uint32 ThreadId, int32 WindowsPriority) {
  const FScopedHandle Thread(OpenThread(THREAD_SET_INFORMATION, FALSE, ThreadId));
  if (Thread.IsValid()) {
    SetThreadPriority(Thread.Get(), WindowsPriority);
  }
}
