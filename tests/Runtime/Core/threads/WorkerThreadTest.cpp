#include "threads/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>

#include "ThreadTestPlatform.h"
#include "strings/Utf8Conversion.h"
#include "threads/ExitRequest.h"
#include "threads/GlobalErrorText.h"
#include "threads/Runnable.h"
#include "threads/Sleep.h"
#include "threads/ThreadRegistry.h"

namespace {

// Counts every call; Work runs the test's body when one is given.
class FTestRunnable : public IRunnable {
 public:
  bool Prepare() override {
    ++PrepareCalls;
    PreparedValue = 42;
    return bPrepareResult;
  }
  uint32 Work() override {
    ++WorkCalls;
    if (Body) {
      Body();
    }
    return WorkResult;
  }
  void RequestStop() override {
    ++StopCalls;
    bStopRequested = true;
  }
  void Finish() override { ++FinishCalls; }

  bool bPrepareResult = true;
  uint32 WorkResult = 7;
  std::function<void()> Body;
  // Written by Prepare without synchronisation: the start handshake must publish it.
  int32 PreparedValue = 0;
  std::atomic<int32> PrepareCalls{0};
  std::atomic<int32> WorkCalls{0};
  std::atomic<int32> StopCalls{0};
  std::atomic<int32> FinishCalls{0};
  std::atomic<bool> bStopRequested{false};
};

class FCountedObject : public IThreadOwnedObject {
 public:
  explicit FCountedObject(std::atomic<int32>& InDestroyed) : Destroyed(InDestroyed) {}
  ~FCountedObject() override { ++Destroyed; }

 private:
  std::atomic<int32>& Destroyed;
};

}  // namespace

TEST(WorkerThreadTest, RunsTheWorkAfterTheHandshake) {
  FTestRunnable Runnable;
  FWorkerThread* SeenCurrent = nullptr;
  FWorkerThread* SeenInRegistry = nullptr;
  std::atomic<int32> Destroyed{0};
  Runnable.Body = [&] {
    SeenCurrent = FWorkerThread::GetCurrent();
    SeenInRegistry = FThreadRegistry::Get().Find(SystemIdOfCurrentThread());
    SeenCurrent->AddThreadObject(new FCountedObject(Destroyed));
  };
  const int32 RegisteredBefore = FThreadRegistry::Get().Num();

  std::unique_ptr<FWorkerThread> Thread = FWorkerThread::Create(&Runnable, u"Handshake");
  ASSERT_NE(Thread, nullptr);
  EXPECT_EQ(Runnable.PreparedValue, 42) << "Create returns only after Prepare";
  Thread->Join();

  EXPECT_EQ(Thread->GetExitCode(), 7u);
  EXPECT_EQ(Runnable.WorkCalls, 1);
  EXPECT_EQ(Runnable.FinishCalls, 1);
  EXPECT_EQ(SeenCurrent, Thread.get());
  EXPECT_EQ(SeenInRegistry, Thread.get());
  EXPECT_EQ(Destroyed, 1) << "thread objects end with the work";
  EXPECT_EQ(FWorkerThread::GetCurrent(), nullptr);
  EXPECT_EQ(FThreadRegistry::Get().Find(Thread->GetThreadId()), Thread.get());

  Thread.reset();
  EXPECT_EQ(FThreadRegistry::Get().Num(), RegisteredBefore);
}

TEST(WorkerThreadTest, PrepareRefusingSkipsWorkWithExitCodeOne) {
  FTestRunnable Runnable;
  Runnable.bPrepareResult = false;
  std::unique_ptr<FWorkerThread> Thread = FWorkerThread::Create(&Runnable, u"Refused");
  ASSERT_NE(Thread, nullptr);
  Thread->Join();
  EXPECT_EQ(Thread->GetExitCode(), 1u);
  EXPECT_EQ(Runnable.PrepareCalls, 1);
  EXPECT_EQ(Runnable.WorkCalls, 0);
  EXPECT_EQ(Runnable.FinishCalls, 0);
}

TEST(WorkerThreadTest, DestroyingARunningWorkerStopsItOnceAndWaits) {
  FTestRunnable Runnable;
  std::atomic<bool> bWorkEnded{false};
  std::atomic<bool> bWorkStarted{false};
  Runnable.Body = [&] {
    bWorkStarted = true;
    while (!Runnable.bStopRequested) {
      SleepSeconds(0.001f);
    }
    // Late enough that a destructor that did not wait would already have returned.
    SleepSeconds(0.02f);
    bWorkEnded = true;
  };
  std::unique_ptr<FWorkerThread> Thread = FWorkerThread::Create(&Runnable, u"Stoppable");
  ASSERT_NE(Thread, nullptr);
  while (!bWorkStarted) {
    SleepSeconds(0.001f);
  }
  Thread.reset();
  EXPECT_TRUE(bWorkEnded);
  EXPECT_EQ(Runnable.StopCalls, 1);
}

TEST(WorkerThreadTest, KernelGetsTheFirstFifteenBytesOfTheName) {
  struct FCase {
    const TCHAR* Name;
    const TCHAR* FullName;
    const char* KernelName;
  };
  const FCase Cases[] = {
      {u"Short", u"Short", "Short"},
      {u"FAsyncReader_/data/in/file.bin", u"FAsyncReader_/data/in/file.bin", "FAsyncReader_/d"},
      {nullptr, u"Unnamed Quorvel", "Unnamed Quorvel"},
      // Two-byte characters: the 15th byte would split the eighth one.
      {u"\u00C4\u00C4\u00C4\u00C4\u00C4\u00C4\u00C4\u00C4",
       u"\u00C4\u00C4\u00C4\u00C4\u00C4\u00C4\u00C4\u00C4",
       "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84"},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    FTestRunnable Runnable;
    std::string KernelName;
    Runnable.Body = [&] { KernelName = SystemNameOfCurrentThread(); };
    std::unique_ptr<FWorkerThread> Thread = FWorkerThread::Create(&Runnable, C.Name);
    ASSERT_NE(Thread, nullptr);
    Thread->Join();
#if QUARNEL_PLATFORM_WINDOWS
    // Windows keeps the whole name.
    EXPECT_EQ(KernelName, std::string(FUtf8TextBuffer(C.FullName).Get()));
#else
    EXPECT_EQ(KernelName, C.KernelName);
#endif
    EXPECT_EQ(Thread->GetName(), FWideString(C.FullName));
  }
}

// The niceness a worker runs with at Level, read on the worker once Create has applied the level.
int NiceOfWorkerAt(EThreadPriorityLevel Level) {
  FTestRunnable Runnable;
  std::atomic<int> WorkerNice{0};
  Runnable.Body = [&] {
    while (!Runnable.bStopRequested) {
      SleepSeconds(0.001f);
    }
    WorkerNice = NicenessOfCurrentThread();
  };
  std::unique_ptr<FWorkerThread> Thread = FWorkerThread::Create(&Runnable, u"Nice", 0, Level);
  EXPECT_NE(Thread, nullptr);
  if (Thread) {
    EXPECT_EQ(Thread->GetPriorityLevel(), Level);
    Thread->StopThread(true);
  }
  return WorkerNice;
}

// A level of lower priority never runs less nice than one of higher priority, and below normal
// (which needs no privilege) it runs strictly nicer. Raising a priority may be refused, so the
// levels above normal only must not fall below normal.
TEST(WorkerThreadTest, LowerPriorityLevelsRunNicer) {
  // The lowest level runs two steps of five nicer than normal, which must fit below the top (19).
  if (NicenessOfCurrentThread() > 9) {
    GTEST_SKIP() << "started too nice for the lower levels to be told apart";
  }
  struct FCase {
    EThreadPriorityLevel Level;
    // 0 is the lowest priority; levels of one rank run alike.
    int32 Rank;
  };
  const FCase Cases[] = {
      {EThreadPriorityLevel::Lowest, 0},   {EThreadPriorityLevel::BelowNormal, 1},
      {EThreadPriorityLevel::Normal, 2},   {EThreadPriorityLevel::AboveNormal, 3},
      {EThreadPriorityLevel::Highest, 4},  {EThreadPriorityLevel::TimeCritical, 4},
      {EThreadPriorityLevel::Realtime, 4},
  };
  constexpr int32 NormalRank = 2;
  int Nice[std::size(Cases)] = {};
  for (size_t Index = 0; Index < std::size(Cases); ++Index) {
    Nice[Index] = NiceOfWorkerAt(Cases[Index].Level);
  }
  for (size_t Lower = 0; Lower < std::size(Cases); ++Lower) {
    for (size_t Higher = 0; Higher < std::size(Cases); ++Higher) {
      const FCase& L = Cases[Lower];
      const FCase& H = Cases[Higher];
      SCOPED_TRACE(testing::Message() << "levels " << static_cast<int32>(L.Level) << " and "
                                      << static_cast<int32>(H.Level));
      if (L.Rank == H.Rank) {
        EXPECT_EQ(Nice[Lower], Nice[Higher]);
      } else if (L.Rank < H.Rank && H.Rank <= NormalRank) {
        EXPECT_GT(Nice[Lower], Nice[Higher]);
      } else if (L.Rank < H.Rank) {
        EXPECT_GE(Nice[Lower], Nice[Higher]);
      }
    }
  }
}

TEST(WorkerThreadDeathTest, UnknownPriorityLevelIsFatal) {
  EXPECT_DEATH(TranslateThreadPriority(static_cast<EThreadPriorityLevel>(7)),
               "Unknown Priority passed to TranslateThreadPriority\\(\\)");
}

TEST(WorkerThreadTest, BelowNormalRunsNicerThanItsCreator) {
  if (NicenessOfCurrentThread() >= 19) {
    GTEST_SKIP() << "started at the nicest level already";
  }
  FTestRunnable Runnable;
  std::atomic<bool> bWorkStarted{false};
  int WorkerNice = 0;
  Runnable.Body = [&] {
    bWorkStarted = true;
    while (!Runnable.bStopRequested) {
      SleepSeconds(0.001f);
    }
    WorkerNice = NicenessOfCurrentThread();
  };
  std::unique_ptr<FWorkerThread> Thread =
      FWorkerThread::Create(&Runnable, u"Below", 0, EThreadPriorityLevel::BelowNormal);
  ASSERT_NE(Thread, nullptr);
  EXPECT_EQ(Thread->GetPriorityLevel(), EThreadPriorityLevel::BelowNormal);
  while (!bWorkStarted) {
    SleepSeconds(0.001f);
  }
  // Raising niceness needs no privilege, so this change is never refused.
  Thread->StopThread(true);
  EXPECT_GT(WorkerNice, NicenessOfCurrentThread());
}

TEST(WorkerThreadTest, PausedWorkerMakesNoProgressUntilResumed) {
  FTestRunnable Runnable;
  std::atomic<int32> Rounds{0};
  Runnable.Body = [&] {
    while (!Runnable.bStopRequested) {
      ++Rounds;
      SleepSeconds(0.001f);
    }
  };
  std::unique_ptr<FWorkerThread> Thread = FWorkerThread::Create(&Runnable, u"Pausable");
  ASSERT_NE(Thread, nullptr);
  while (Rounds < 3) {
    SleepSeconds(0.001f);
  }
  Thread->Pause(true);
  const int32 Frozen = Rounds;
  SleepSeconds(0.05f);
  EXPECT_EQ(Rounds, Frozen);
  Thread->Pause(false);
  for (int32 Wait = 0; Wait < 5000 && Rounds == Frozen; ++Wait) {
    SleepSeconds(0.001f);
  }
  EXPECT_GT(Rounds, Frozen);
  // Destroying a paused worker lets it go on to its end first.
  Thread->Pause(true);
  Thread.reset();
  EXPECT_EQ(Runnable.StopCalls, 1);
}

namespace {

void ExecuteInvalidInstruction() {
  __builtin_trap();
}

__attribute__((no_sanitize("undefined"))) void DivideByZero() {
  // A numerator other than 1: the compiler turns 1 / x into comparisons that cannot fault.
  volatile int32 Numerator = 7;
  volatile int32 Zero = 0;
  volatile int32 Quotient = Numerator / Zero;
  (void)Quotient;
}

}  // namespace

TEST(WorkerThreadTest, FaultInGuardedWorkEndsOnlyThatThread) {
  struct FCase {
    const char* Fault;
    void (*Raise)();
  };
  const FCase Cases[] = {
    {"SIGSEGV", WriteToProtectedPage},
#if QUARNEL_PLATFORM_POSIX
    // Windows has no fault of its own for a read past the end of a mapped file.
    {"SIGBUS", ReadPastTheEndOfAMappedFile},
#endif
    {"SIGILL", ExecuteInvalidInstruction},
    {"SIGFPE", DivideByZero},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Fault);
    GlobalErrorText[0] = 0;
    ExitRequested = false;
    FTestRunnable Runnable;
    Runnable.Body = C.Raise;
    std::unique_ptr<FWorkerThread> Thread = FWorkerThread::Create(&Runnable, u"Faulty");
    ASSERT_NE(Thread, nullptr);
    Thread->Join();
    EXPECT_EQ(Thread->GetExitCode(), 1u);
    EXPECT_EQ(Runnable.FinishCalls, 0);
    EXPECT_TRUE(ExitRequested);
    EXPECT_EQ(FWideString(GlobalErrorText), FWideString(u"\r\nCrash in runnable thread Faulty"));
  }
  // The process, and the runtime's threads, go on.
  FTestRunnable Healthy;
  std::unique_ptr<FWorkerThread> Thread = FWorkerThread::Create(&Healthy, u"Healthy");
  ASSERT_NE(Thread, nullptr);
  Thread->Join();
  EXPECT_EQ(Thread->GetExitCode(), 7u);
  ExitRequested = false;
}

TEST(WorkerThreadTest, CrashTextStaysWithinTheBuffer) {
  GlobalErrorText[0] = 0;
  std::u16string Long(GlobalErrorTextCapacity - 10, u'x');
  AppendGlobalErrorText(Long.c_str());
  AppendGlobalErrorText(u"\r\nCrash in runnable thread Faulty");
  const FWideString Text(GlobalErrorText);
  EXPECT_EQ(Text.Length(), GlobalErrorTextCapacity - 1);
  EXPECT_EQ(Text[Text.Length() - 1], u'i') << "nine characters fit: \\r\\nCrash i";
  GlobalErrorText[0] = 0;
}

TEST(WorkerThreadDeathTest, FaultOutsideAGuardedThreadKeepsItsDefaultAction) {
  // A guarded thread first, so that the fault handlers are in place.
  FTestRunnable Runnable;
  FWorkerThread::Create(&Runnable, u"InstallsGuard").reset();
  EXPECT_DEATH(WriteToProtectedPage(), "");
}

// Runs itself again with the switch on its command line; the child's unguarded fault must end
// the whole process.
TEST(WorkerThreadTest, NoExceptionHandlerSwitchLeavesFaultsUnguarded) {
  if (std::getenv("QUARNEL_UNGUARDED_CHILD") != nullptr) {
    FTestRunnable Runnable;
    Runnable.Body = WriteToProtectedPage;
    std::unique_ptr<FWorkerThread> Thread = FWorkerThread::Create(&Runnable, u"Unguarded");
    Thread->Join();
    return;
  }
  const FChildEnd End = RunThisProgramAgain(
      {"--gtest_filter=WorkerThreadTest.NoExceptionHandlerSwitchLeavesFaultsUnguarded",
       "-noexceptionhandler"},
      "QUARNEL_UNGUARDED_CHILD=1");
#if defined(QUARNEL_SANITIZED)
  // A sanitizer reports the fault and exits with its own code.
  EXPECT_FALSE(End.bExitedCleanly) << End.Description;
#else
  EXPECT_TRUE(End.bEndedByAccessFault) << End.Description;
#endif
}
