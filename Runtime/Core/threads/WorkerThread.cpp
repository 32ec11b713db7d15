// Starting, running, stopping and destroying worker threads, independent of the platform.
#include "threads/WorkerThread.h"

#include <atomic>
#include <cstdio>

#include "FatalError.h"
#include "ThreadPlatformInternal.h"
#include "commandline/CommandLineParse.h"
#include "commandline/CoreCommandLine.h"
#include "commandline/ProcessCommandLine.h"
#include "strings/Utf8Conversion.h"
#include "threads/ExitRequest.h"
#include "threads/GlobalErrorText.h"
#include "threads/Runnable.h"
#include "threads/ThreadRegistry.h"
#include "threads/WaitEventPool.h"

namespace {

// What an executable reserves for its threads when the caller names no size.
constexpr uint64 DefaultStackSize = 12000000;

const TCHAR* const CrashTextPrefix = u"\r\nCrash in runnable thread ";

// Set by the first start; two first starts at the same moment may both apply the priority.
std::atomic<bool> bCreatorPriorityRaised{false};

}  // namespace

std::unique_ptr<FWorkerThread> FWorkerThread::Create(IRunnable* Runnable, const TCHAR* Name,
                                                     uint32 StackSize, EThreadPriorityLevel Level,
                                                     uint64 AffinityMask, uint32 Flags) {
  // Without threads a work could only run through its single-thread runner, which no work of
  // this runtime offers.
  if (!CanUseThreads()) {
    return nullptr;
  }
  std::unique_ptr<FWorkerThread> Thread(new FWorkerThread());
  if (!Thread->StartThread(Runnable, Name, StackSize, Level, AffinityMask, Flags)) {
    return nullptr;
  }
  return Thread;
}

FWorkerThread* FWorkerThread::GetCurrent() {
  return static_cast<FWorkerThread*>(GetCurrentWorkerSlot());
}

bool FWorkerThread::StartThread(IRunnable* InRunnable, const TCHAR* Name, uint32 StackSize,
                                EThreadPriorityLevel Level, uint64 InAffinityMask, uint32 Flags) {
  if (!bCreatorPriorityRaised.exchange(true)) {
    SetPlatformThreadPriority(GetCurrentPlatformThreadId(),
                              TranslateThreadPriority(EThreadPriorityLevel::AboveNormal));
  }
  AffinityMask = InAffinityMask;
  Runnable = InRunnable;
  SyncEvent = FWaitEventPool::Get().GetPooledEvent(true);
  ThreadName =
      (Name != nullptr && Name[0] != 0) ? FWideString(Name) : FWideString(u"Unnamed Quorvel");
  PriorityLevel = Level;

  Handle = CreatePlatformThread(StackSize == 0 ? DefaultStackSize : StackSize, &ThreadMain, this);
  if (Handle != nullptr) {
    // Everything Prepare sets up is in place once this wait ends.
    SyncEvent->WaitFor(IWaitEvent::WaitForever);
    PriorityLevel = EThreadPriorityLevel::AboveNormal;
    ApplyPriority(Level);
  } else {
    Runnable = nullptr;
  }
  FWaitEventPool::Get().ReturnPooledEvent(SyncEvent);
  SyncEvent = nullptr;
  return Handle != nullptr;
}

void FWorkerThread::ThreadMain(void* This) {
  FWorkerThread* Thread = static_cast<FWorkerThread*>(This);
  Thread->ThreadId = GetCurrentPlatformThreadId();
  FThreadRegistry::Get().Add(Thread->ThreadId, Thread);
  Thread->ExitCode = Thread->RunGuarded();
}

uint32 FWorkerThread::RunGuarded() {
  if (AffinityMask != AllProcessors) {
    SetCurrentThreadAffinity(AffinityMask);
  }
  SetCurrentThreadName(ThreadName);

  bool bCreatorReleased = false;
  if (HasSwitch(GetProcessCommandLine(), u"noexceptionhandler")) {
    return Run(bCreatorReleased);
  }

  struct FContext {
    FWorkerThread* Thread;
    uint32 Result;
    bool bCreatorReleased;
  } Context = {this, 1, false};

  RunFaultGuarded(
      [](void* Argument) {
        FContext* Run = static_cast<FContext*>(Argument);
        Run->Result = Run->Thread->Run(Run->bCreatorReleased);
      },
      [](void* Argument) {
        FContext* Run = static_cast<FContext*>(Argument);
        FWorkerThread* Thread = Run->Thread;
        SetCurrentWorkerSlot(nullptr);
        AppendGlobalErrorText(CrashTextPrefix);
        AppendGlobalErrorText(Thread->ThreadName.Text());
        FWideString CrashText(CrashTextPrefix);
        CrashText += Thread->ThreadName;
        FUtf8TextBuffer Utf8(CrashText.Text());
        std::fprintf(stderr, "%s\n", Utf8.Get());
        std::fflush(stderr);
        RunFatalPathHook();
        Run->Result = 1;
        RequestExit(true);
        // A fault before the start handshake would otherwise leave the creator waiting for ever.
        if (!Run->bCreatorReleased) {
          Run->bCreatorReleased = true;
          Thread->SyncEvent->Signal();
        }
      },
      &Context);
  return Context.Result;
}

uint32 FWorkerThread::Run(bool& bCreatorReleased) {
  const bool bPrepared = Runnable->Prepare();
  // The creator may return and touch this object as soon as the event is signalled.
  bCreatorReleased = true;
  SyncEvent->Signal();
  if (!bPrepared) {
    return 1;
  }
  SetCurrentWorkerSlot(this);
  const uint32 Result = Runnable->Work();
  Runnable->Finish();
  SetCurrentWorkerSlot(nullptr);
  for (IThreadOwnedObject* Object : ThreadObjects) {
    delete Object;
  }
  ThreadObjects.Reset();
  return Result;
}

void FWorkerThread::ApplyPriority(EThreadPriorityLevel Level) {
  PriorityLevel = Level;
  const int32 WindowsPriority = TranslateThreadPriority(Level);
  if (Handle != nullptr && ThreadId != 0) {
    SetPlatformThreadPriority(ThreadId, WindowsPriority);
  }
}

void FWorkerThread::Pause(bool bSuspend) {
  if (Handle == nullptr) {
    return;
  }
  if (bSuspend) {
    SuspendPlatformThread(Handle);
  } else {
    ResumePlatformThread(Handle);
  }
}

bool FWorkerThread::StopThread(bool bWait) {
  if (Runnable != nullptr) {
    Runnable->RequestStop();
  }
  ReleaseHandle(bWait);
  return true;
}

void FWorkerThread::Join() {
  if (Handle != nullptr) {
    JoinPlatformThread(Handle);
  }
}

void FWorkerThread::ReleaseHandle(bool bWait) {
  if (Handle == nullptr) {
    return;
  }
  if (bWait) {
    // A suspended thread could never end, and the wait would never return.
    ResumePlatformThread(Handle);
    JoinPlatformThread(Handle);
  }
  ClosePlatformThread(Handle);
  Handle = nullptr;
}

FWorkerThread::~FWorkerThread() {
  if (Handle != nullptr) {
    if (Runnable != nullptr) {
      Runnable->RequestStop();
    }
    ReleaseHandle(true);
  }
  // Removed even after an exit request: an entry left behind would point at freed memory.
  FThreadRegistry::Get().Remove(this);
}
