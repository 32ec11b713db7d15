// ParallelFor over short-lived worker threads that take indices from one shared counter.
#include "threads/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "commandline/CoreCommandLine.h"
#include "threads/Runnable.h"
#include "threads/WorkerThread.h"

namespace {

class FParallelForRunner final : public IRunnable {
 public:
  FParallelForRunner(int32 InCount, TFunctionRef<void(int32)> InBody)
      : Count(InCount), Body(InBody) {}

  uint32 Work() override {
    RunIndices();
    return 0;
  }

  void RunIndices() {
    for (int32 Index = NextIndex.fetch_add(1); Index < Count; Index = NextIndex.fetch_add(1)) {
      Body(Index);
    }
  }

 private:
  const int32 Count;
  TFunctionRef<void(int32)> Body;
  std::atomic<int32> NextIndex{0};
};

}  // namespace

void ParallelFor(int32 Count, TFunctionRef<void(int32)> Body, bool bStayOnCallingThread) {
  if (bStayOnCallingThread || Count <= 1 || !CanUseThreads()) {
    for (int32 Index = 0; Index < Count; ++Index) {
      Body(Index);
    }
    return;
  }
  const int32 Processors = static_cast<int32>(std::thread::hardware_concurrency());
  // The calling thread takes indices too, so it counts as one of the threads.
  const int32 NumThreads = std::min(Count, std::max(Processors, 2));
  FParallelForRunner Runner(Count, Body);
  {
    std::unique_ptr<FWorkerThread> Workers[64];
    const int32 NumWorkers = std::min(NumThreads - 1, 64);
    for (int32 Worker = 0; Worker < NumWorkers; ++Worker) {
      Workers[Worker] = FWorkerThread::Create(&Runner, u"ParallelFor");
    }
    Runner.RunIndices();
    // Destroying the workers waits for the indices they took; any a worker could not take
    // (when no thread started) the calling thread has run already.
  }
}
