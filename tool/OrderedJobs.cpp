// The worker pool of folder mode: jobs taken in order, their messages printed in order.
#include "OrderedJobsInternal.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "MessageCaptureInternal.h"
#include "PrintMessage.h"
#include "files/PendingFileTable.h"
#include "threads/ExitRequest.h"
#include "threads/Runnable.h"
#include "threads/WorkerThread.h"

// Each worker has one temporary output in hand at a time, and each must be removable on an
// interruption.
static_assert(FPendingFileTable::SlotCount >= MostJobs);

namespace {

// How long a worker waiting for room in the look-ahead sleeps before it looks at the exit
// request: a crashed worker never finishes the job the others wait for.
constexpr std::chrono::milliseconds ExitCheckInterval{100};

class FOrderedJobs final : public IRunnable {
 public:
  FOrderedJobs(int32 InCount, int32 Workers, TFunctionRef<bool(int32)> InJob)
      : Count(InCount), Window(2 * Workers), Job(InJob), Results(static_cast<size_t>(Window)) {}

  uint32 Work() override {
    RunJobs();
    return 0;
  }

  void RunJobs() {
    for (;;) {
      int32 Index = 0;
      {
        std::unique_lock<std::mutex> Guard(Mutex);
        while (!bStopped && Next < Count && Next - Printed >= Window) {
          if (Changed.wait_for(Guard, ExitCheckInterval) == std::cv_status::timeout &&
              ExitRequested.load()) {
            bStopped = true;
          }
        }
        bStopped = bStopped || ExitRequested.load();
        if (bStopped || Next >= Count) {
          return;
        }
        Index = Next++;
      }
      bool bSucceeded = false;
      std::string Text;
      {
        // Ended before the printing below, which must reach standard output.
        FMessageCapture Capture;
        bSucceeded = Job(Index);
        Text = Capture.Take();
      }
      std::lock_guard<std::mutex> Guard(Mutex);
      FResult& Result = Results[static_cast<size_t>(Index % Window)];
      Result.Text = std::move(Text);
      Result.bSucceeded = bSucceeded;
      Result.bDone = true;
      PrintFinished(false);
      Changed.notify_all();
    }
  }

  // Prints the finished jobs from the first one not yet printed on, up to one still under way;
  // with bPastGaps, once every thread has ended, past jobs that never finished as well.
  void PrintFinished(bool bPastGaps) {
    for (int32 Index = Printed; Index < Next; ++Index) {
      FResult& Result = Results[static_cast<size_t>(Index % Window)];
      if (!Result.bDone && !bPastGaps) {
        return;
      }
      if (!Result.Text.empty()) {
        PrintMessage("%s", Result.Text.c_str());
      }
      Succeeded += Result.bSucceeded ? 1 : 0;
      Result = FResult();
      Printed = Index + 1;
    }
  }

  int32 TakeSucceeded() {
    std::lock_guard<std::mutex> Guard(Mutex);
    PrintFinished(true);
    return Succeeded;
  }

 private:
  struct FResult {
    std::string Text;
    bool bSucceeded = false;
    bool bDone = false;
  };

  const int32 Count;
  // Jobs started or finished ahead of the first one not yet printed: at most this many.
  const int32 Window;
  TFunctionRef<bool(int32)> Job;
  std::mutex Mutex;
  std::condition_variable Changed;
  // Guarded by Mutex, as is every field below.
  std::vector<FResult> Results;
  int32 Next = 0;
  int32 Printed = 0;
  int32 Succeeded = 0;
  bool bStopped = false;
};

}  // namespace

int32 RunOrderedJobs(int32 Count, int32 Workers, TFunctionRef<bool(int32 Index)> Job) {
  Workers = std::clamp(std::min(Workers, Count), 1, MostJobs);
  if (Workers == 1) {
    int32 Succeeded = 0;
    for (int32 Index = 0; Index < Count; ++Index) {
      Succeeded += Job(Index) ? 1 : 0;
    }
    return Succeeded;
  }
  FOrderedJobs Jobs(Count, Workers, Job);
  {
    std::vector<std::unique_ptr<FWorkerThread>> Threads;
    for (int32 Worker = 1; Worker < Workers; ++Worker) {
      // A thread that cannot start leaves its share to the others.
      Threads.push_back(FWorkerThread::Create(&Jobs, u"FileWorker"));
    }
    Jobs.RunJobs();
    // Destroying the threads waits for the jobs they took.
  }
  return Jobs.TakeSucceeded();
}
