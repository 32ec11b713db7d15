// FWorkerThread: a system thread that runs one IRunnable.
#pragma once

#include <memory>

#include "CoreTypes.h"
#include "containers/Array.h"
#include "strings/WideString.h"
#include "threads/ThreadPriority.h"

class IRunnable;
class IWaitEvent;
struct FThreadHandle;

// An object the thread owns; destroyed on the thread when its work ends.
class IThreadOwnedObject {
 public:
  virtual ~IThreadOwnedObject() = default;
};

class FWorkerThread {
 public:
  static constexpr uint64 AllProcessors = ~0ull;

  // Starts a thread running Runnable and returns once Runnable's Prepare has finished on it
  // (whatever Prepare answered). Null when no thread could be started; the runnable is not
  // owned and must outlive the thread. A stack size of 0 takes the default of 12,000,000 bytes.
  // Destroying the returned object asks the runnable to stop, resumes a paused thread and waits
  // for the thread to end.
  static std::unique_ptr<FWorkerThread> Create(
      IRunnable* Runnable, const TCHAR* Name, uint32 StackSize = 0,
      EThreadPriorityLevel Level = EThreadPriorityLevel::Normal,
      uint64 AffinityMask = AllProcessors, uint32 Flags = 0);

  // The worker whose work runs on the calling thread, or null on any other thread.
  static FWorkerThread* GetCurrent();

  // Records the level and applies it as the nearest system priority this process may set; a
  // refused change is not an error.
  virtual void ApplyPriority(EThreadPriorityLevel Level);
  // True suspends the thread wherever it is, false lets it go on.
  virtual void Pause(bool bSuspend);
  // Asks the runnable to stop; with bWait, resumes a paused thread and waits for it to end. The
  // thread is released either way, so a later destruction no longer waits. Returns true.
  virtual bool StopThread(bool bWait = true);
  // Waits without limit for the thread to end.
  virtual void Join();
  virtual ~FWorkerThread();

  const FWideString& GetName() const { return ThreadName; }
  uint32 GetThreadId() const { return ThreadId; }
  EThreadPriorityLevel GetPriorityLevel() const { return PriorityLevel; }
  // The result of the work (1 when Prepare refused or the work crashed); valid after Join.
  uint32 GetExitCode() const { return ExitCode; }
  // Hands Object to the thread, which destroys it when its work ends. Call from the thread.
  void AddThreadObject(IThreadOwnedObject* Object) { ThreadObjects.Add(Object); }

 protected:
  FWorkerThread() = default;
  virtual bool StartThread(IRunnable* InRunnable, const TCHAR* Name, uint32 StackSize,
                           EThreadPriorityLevel Level, uint64 InAffinityMask, uint32 Flags);

 private:
  FWorkerThread(const FWorkerThread&) = delete;
  FWorkerThread& operator=(const FWorkerThread&) = delete;

  // The body of the new thread; the result of the work becomes its exit code.
  static void ThreadMain(void* This);
  uint32 RunGuarded();
  // Sets bCreatorReleased once the start handshake has been signalled.
  uint32 Run(bool& bCreatorReleased);
  void ReleaseHandle(bool bWait);

  FWideString ThreadName;
  IRunnable* Runnable = nullptr;
  IWaitEvent* SyncEvent = nullptr;
  uint64 AffinityMask = AllProcessors;
  TArray<IThreadOwnedObject*> ThreadObjects;
  EThreadPriorityLevel PriorityLevel = EThreadPriorityLevel::Normal;
  uint32 ThreadId = 0;
  FThreadHandle* Handle = nullptr;
  uint32 ExitCode = 0;
};
