// Worker threads over POSIX threads: creation and joining, suspension through a pair of
// signals, affinity, kernel names and niceness.
#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "../ThreadPlatformInternal.h"
#include "strings/Utf8Conversion.h"

struct FThreadHandle {
  pthread_t Thread;
  void (*Entry)(void*);
  void* Argument;
  std::mutex JoinLock;
  bool bJoined = false;
  std::atomic<bool> bEnded{false};
  std::atomic<bool> bSuspendRequested{false};
  // Posted by the thread once it has stopped in its suspend handler.
  sem_t Suspended;
};

namespace {

thread_local FThreadHandle* CurrentHandle = nullptr;
thread_local void* CurrentWorker = nullptr;

int SuspendSignal() {
  return SIGRTMIN + 4;
}
int ResumeSignal() {
  return SIGRTMIN + 5;
}

void* ThreadEntry(void* Argument) {
  FThreadHandle* Handle = static_cast<FThreadHandle*>(Argument);
  CurrentHandle = Handle;
  Handle->Entry(Handle->Argument);
  Handle->bEnded.store(true);
  CurrentHandle = nullptr;
  return nullptr;
}

void OnSuspendSignal(int) {
  const int SavedErrno = errno;
  FThreadHandle* Handle = CurrentHandle;
  if (Handle != nullptr) {
    sem_post(&Handle->Suspended);
    // The resume signal is blocked while this handler runs (see the handler's mask), so one
    // that arrives between the test and sigsuspend stays pending and ends the wait at once.
    sigset_t WaitMask;
    pthread_sigmask(SIG_BLOCK, nullptr, &WaitMask);
    sigdelset(&WaitMask, ResumeSignal());
    while (Handle->bSuspendRequested.load()) {
      sigsuspend(&WaitMask);
    }
  }
  errno = SavedErrno;
}

void OnResumeSignal(int) {}

void InstallSuspendHandlers() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    struct sigaction Action = {};
    Action.sa_handler = OnSuspendSignal;
    Action.sa_flags = SA_RESTART;
    sigemptyset(&Action.sa_mask);
    sigaddset(&Action.sa_mask, ResumeSignal());
    sigaction(SuspendSignal(), &Action, nullptr);
    Action.sa_handler = OnResumeSignal;
    sigemptyset(&Action.sa_mask);
    sigaction(ResumeSignal(), &Action, nullptr);
  });
}

// Windows priorities are steps around normal; five nice levels per step keeps the seven levels
// distinct within the nice range.
constexpr int NicePerPriorityStep = 5;

int ClampNice(int Nice) {
  return std::clamp(Nice, -20, 19);
}

}  // namespace

FThreadHandle* CreatePlatformThread(uint64 StackSize, void (*Entry)(void*), void* Argument) {
  pthread_attr_t Attributes;
  if (pthread_attr_init(&Attributes) != 0) {
    return nullptr;
  }
  const uint64 PageSize = static_cast<uint64>(sysconf(_SC_PAGESIZE));
  StackSize = std::max<uint64>(StackSize, PTHREAD_STACK_MIN);
  StackSize = (StackSize + PageSize - 1) / PageSize * PageSize;
  pthread_attr_setstacksize(&Attributes, StackSize);

  FThreadHandle* Handle = new FThreadHandle();
  Handle->Entry = Entry;
  Handle->Argument = Argument;
  sem_init(&Handle->Suspended, 0, 0);
  const int Result = pthread_create(&Handle->Thread, &Attributes, ThreadEntry, Handle);
  pthread_attr_destroy(&Attributes);
  if (Result != 0) {
    sem_destroy(&Handle->Suspended);
    delete Handle;
    return nullptr;
  }
  return Handle;
}

void JoinPlatformThread(FThreadHandle* Handle) {
  std::lock_guard<std::mutex> Guard(Handle->JoinLock);
  if (!Handle->bJoined) {
    pthread_join(Handle->Thread, nullptr);
    Handle->bJoined = true;
  }
}

void ClosePlatformThread(FThreadHandle* Handle) {
  {
    std::lock_guard<std::mutex> Guard(Handle->JoinLock);
    if (!Handle->bJoined) {
      pthread_detach(Handle->Thread);
    }
  }
  sem_destroy(&Handle->Suspended);
  delete Handle;
}

void SuspendPlatformThread(FThreadHandle* Handle) {
  InstallSuspendHandlers();
  if (Handle->bSuspendRequested.exchange(true)) {
    return;
  }
  if (pthread_kill(Handle->Thread, SuspendSignal()) != 0) {
    Handle->bSuspendRequested.store(false);
    return;
  }
  // A thread that ends before the signal reaches it never answers.
  for (;;) {
    timespec Deadline;
    clock_gettime(CLOCK_REALTIME, &Deadline);
    Deadline.tv_nsec += 10 * 1000 * 1000;
    if (Deadline.tv_nsec >= 1000 * 1000 * 1000) {
      Deadline.tv_nsec -= 1000 * 1000 * 1000;
      ++Deadline.tv_sec;
    }
    if (sem_timedwait(&Handle->Suspended, &Deadline) == 0) {
      return;
    }
    if (Handle->bEnded.load()) {
      Handle->bSuspendRequested.store(false);
      return;
    }
  }
}

void ResumePlatformThread(FThreadHandle* Handle) {
  if (Handle->bSuspendRequested.exchange(false)) {
    pthread_kill(Handle->Thread, ResumeSignal());
  }
}

void* GetCurrentWorkerSlot() {
  return CurrentWorker;
}

void SetCurrentWorkerSlot(void* Worker) {
  CurrentWorker = Worker;
}

uint32 GetCurrentPlatformThreadId() {
  return static_cast<uint32>(gettid());
}

void SetCurrentThreadAffinity(uint64 AffinityMask) {
  cpu_set_t Processors;
  CPU_ZERO(&Processors);
  for (int Processor = 0; Processor < 64 && Processor < CPU_SETSIZE; ++Processor) {
    if ((AffinityMask >> Processor) & 1) {
      CPU_SET(Processor, &Processors);
    }
  }
  sched_setaffinity(0, sizeof(Processors), &Processors);
}

void SetCurrentThreadName(const FWideString& Name) {
  // The kernel keeps 15 bytes; cut before a multi-byte character rather than through it.
  FUtf8TextBuffer Utf8(Name.Text());
  char Short[16] = {};
  int32 Length = std::min<int32>(Utf8.Length(), 15);
  if (Length < Utf8.Length()) {
    while (Length > 0 && (static_cast<uint8>(Utf8.Get()[Length]) & 0xC0) == 0x80) {
      --Length;
    }
  }
  std::copy(Utf8.Get(), Utf8.Get() + Length, Short);
  pthread_setname_np(pthread_self(), Short);
}

void SetPlatformThreadPriority(uint32 ThreadId, int32 WindowsPriority) {
  // Levels are relative to the niceness the process started with.
  static const int BaseNice = getpriority(PRIO_PROCESS, 0);
  const int Desired = ClampNice(BaseNice - WindowsPriority * NicePerPriorityStep);
  if (setpriority(PRIO_PROCESS, ThreadId, Desired) == 0) {
    return;
  }
  const int Error = errno;
  if (Error != EACCES && Error != EPERM) {
    return;
  }
  // Without privileges a thread's niceness may fall only to 20 - RLIMIT_NICE, or stay where it
  // is; take the allowed value nearest to the one asked for.
  errno = 0;
  const int Current = getpriority(PRIO_PROCESS, ThreadId);
  if (errno != 0) {
    return;
  }
  rlimit Limit = {};
  int Floor = 20;
  if (getrlimit(RLIMIT_NICE, &Limit) == 0) {
    Floor = Limit.rlim_cur == RLIM_INFINITY
                ? -20
                : 20 - static_cast<int>(std::min<rlim_t>(Limit.rlim_cur, 40));
  }
  const int Nearest = std::max(Desired, std::min(Current, ClampNice(Floor)));
  if (Nearest != Current) {
    setpriority(PRIO_PROCESS, ThreadId, Nearest);
  }
}
