// The out-of-memory report, guarded so that a failure inside it cannot start it again.
#include "memory/OutOfMemory.h"

#include <atomic>

#include "FatalError.h"
#include "MemoryPlatformInternal.h"

namespace {
std::atomic<uint64> LastSize{0};
std::atomic<uint32> LastAlignment{0};
// The thread whose report is under way; 0 while there is none.
std::atomic<uint32> ReportingThread{0};
}  // namespace

void ReportOutOfMemory(uint64 Size, uint32 Alignment) {
  LastSize.store(Size, std::memory_order_relaxed);
  LastAlignment.store(Alignment, std::memory_order_relaxed);

  const uint32 Self = GetCallingThreadId();
  uint32 Reporter = 0;
  if (!ReportingThread.compare_exchange_strong(Reporter, Self)) {
    if (Reporter == Self) {
      return;
    }
    // Returning would hand this thread's caller a null block it was promised never to see; the
    // report under way ends the process anyway.
    SleepForever();
  }
  ReportFatalError("Unknown", 197, "Ran out of memory allocating %llu bytes with alignment %u",
                   static_cast<unsigned long long>(Size), Alignment);
}

FOutOfMemoryRequest GetLastOutOfMemoryRequest() {
  FOutOfMemoryRequest Request;
  Request.Size = LastSize.load(std::memory_order_relaxed);
  Request.Alignment = LastAlignment.load(std::memory_order_relaxed);
  return Request;
}
