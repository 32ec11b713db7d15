// The async reader: the producer's fill with its wrap-around, and the consumer's copy.
#include "AsyncReader.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "SpinWaitInternal.h"
#include "commandline/CoreCommandLine.h"
#include "threads/WaitEventPool.h"
#include "threads/WorkerThread.h"

namespace {
// The longest either side waits before it looks at the indices again.
constexpr uint32 LongestWaitMilliseconds = 10;
}  // namespace

FAsyncReader::FAsyncReader(FArchive& InSource, int32 BufferSize, uint64 AffinityMask)
    : Source(InSource) {
  SetIsReading(true);
  // A ring of fewer than two bytes could never hold one.
  Buffer.SetNumUninitialized(std::max(BufferSize, 2));
  RemainingBytes = Source.GetTotalSize();
  BytesPublished = FWaitEventPool::Get().GetPooledEvent(false);
  RoomFreed = FWaitEventPool::Get().GetPooledEvent(false);
  // A source that fits in the ring is read in one go by the consumer's first call: a thread would
  // make that same single read while the consumer waited for it, and starting, meeting and
  // stopping it costs more than the read of a small file.
  if (CanUseThreads() && RemainingBytes.load() > Buffer.Num() - 1) {
    const FWideString Name =
        FWideString::FromFormat(u"FAsyncReader_%s", Source.GetDisplayName().Text());
    Thread = FWorkerThread::Create(this, Name.Text(), 0, EThreadPriorityLevel::BelowNormal,
                                   AffinityMask, 0);
  }
}

FAsyncReader::~FAsyncReader() {
  // Waits for a source read under way to finish.
  Thread.reset();
  FWaitEventPool::Get().ReturnPooledEvent(BytesPublished);
  FWaitEventPool::Get().ReturnPooledEvent(RoomFreed);
}

uint32 FAsyncReader::Work() {
  auto bCanFill = [this] {
    return BufferedBytes() < Buffer.Num() - 1 && RemainingBytes.load(std::memory_order_relaxed) > 0;
  };
  auto bCanFillOrStop = [&] {
    return bCanFill() || bStopRequested.load(std::memory_order_acquire);
  };
  while (!bStopRequested.load(std::memory_order_acquire)) {
    if (bCanFill()) {
      Fill();
    } else if (RemainingBytes.load(std::memory_order_relaxed) <= 0 ||
               !SpinUntil(ProducerSpinSkips, bCanFillOrStop)) {
      SleepUnlessReady(*RoomFreed, bProducerAsleep, LongestWaitMilliseconds, bCanFillOrStop);
    }
  }
  return 0;
}

void FAsyncReader::RequestStop() {
  bStopRequested.exchange(true);
  RoomFreed->Signal();
}

int64 FAsyncReader::BufferedBytes() const {
  const int32 Size = Buffer.Num();
  // Sequentially consistent, as a side deciding to sleep reads it (see SleepUnlessReady).
  const int32 Buffered = WriteIndex.load() - ReadIndex.load();
  return Buffered < 0 ? Buffered + Size : Buffered;
}

void FAsyncReader::Fill() {
  const int32 Size = Buffer.Num();
  uint8* const Data = Buffer.GetData();
  while (!bStopRequested.load(std::memory_order_acquire)) {
    const int64 Remaining = RemainingBytes.load(std::memory_order_relaxed);
    const int32 Read = ReadIndex.load(std::memory_order_acquire);
    const int32 Write = WriteIndex.load(std::memory_order_relaxed);
    int32 FreeRoom;
    if (Read == Write) {
      FreeRoom = Size - 1;
    } else if (Write < Read) {
      FreeRoom = Read - Write - 1;
    } else {
      FreeRoom = Size - Write - 1 + Read;
    }
    if (Remaining <= 0 || FreeRoom == 0) {
      return;
    }
    const int32 Count = static_cast<int32>(std::min<int64>(Remaining, FreeRoom));
    int32 NewWrite;
    if (Count <= Size - Write) {
      Source.SerializeBytes(Data + Write, Count);
      NewWrite = Write + Count == Size ? 0 : Write + Count;
    } else {
      const int32 ToEnd = Size - Write;
      Source.SerializeBytes(Data + Write, ToEnd);
      Source.SerializeBytes(Data, Count - ToEnd);
      NewWrite = Count - ToEnd;
    }
    if (Source.HasError()) {
      bSourceFailed.store(true, std::memory_order_relaxed);
    }
    // The index goes out first: a consumer that finds nothing remaining then also finds the
    // last bytes published.
    WriteIndex.exchange(NewWrite);
    RemainingBytes.store(Remaining - Count);
    WakeIfAsleep(*BytesPublished, bConsumerAsleep);
  }
}

int64 FAsyncReader::GetAvailableBytes() const {
  if (Thread != nullptr) {
    return BufferedBytes();
  }
  // Without a thread the next SerializeBytes fills first, but only as far as the ring holds.
  const int64 Buffered = BufferedBytes();
  const int64 Remaining = std::max<int64>(RemainingBytes.load(std::memory_order_acquire), 0);
  return std::min<int64>(Buffered + Remaining, Buffer.Num() - 1);
}

bool FAsyncReader::WaitForAvailableBytes(int64 MinBytes, float TimeoutSeconds) {
  using FClock = std::chrono::steady_clock;
  const FClock::time_point Deadline =
      FClock::now() + std::chrono::duration_cast<FClock::duration>(
                          std::chrono::duration<float>(std::max(TimeoutSeconds, 0.0f)));
  auto bCanGoOn = [&] {
    return GetAvailableBytes() >= MinBytes || RemainingBytes.load() <= 0 ||
           bSourceFailed.load(std::memory_order_acquire);
  };
  for (;;) {
    const bool bNothingMoreComes = RemainingBytes.load(std::memory_order_acquire) <= 0;
    const int64 Available = GetAvailableBytes();
    if (bSourceFailed.load(std::memory_order_acquire)) {
      RaiseError();
    }
    if (Available >= MinBytes) {
      return true;
    }
    if (bNothingMoreComes || Thread == nullptr) {
      return false;
    }
    if (SpinUntil(ConsumerSpinSkips, bCanGoOn)) {
      continue;
    }
    const FClock::time_point Now = FClock::now();
    if (Now >= Deadline) {
      return false;
    }
    const int64 LeftMilliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Now).count() + 1;
    SleepUnlessReady(
        *BytesPublished, bConsumerAsleep,
        static_cast<uint32>(std::min<int64>(LeftMilliseconds, LongestWaitMilliseconds)), bCanGoOn);
  }
}

void FAsyncReader::SerializeBytes(void* Data, int64 Length) {
  if (Data == nullptr || Length <= 0) {
    return;
  }
  FScopeLock Guard(Lock);
  if (Thread == nullptr) {
    Fill();
  }
  const int32 Size = Buffer.Num();
  const int32 Read = ReadIndex.load(std::memory_order_relaxed);
  const int32 Write = WriteIndex.load(std::memory_order_acquire);
  if (bSourceFailed.load(std::memory_order_relaxed)) {
    RaiseError();
  }
  int32 Buffered = Write - Read;
  if (Buffered < 0) {
    Buffered += Size;
  }
  if (Length > Buffered) {
    return;
  }
  const int32 Count = static_cast<int32>(Length);
  const int32 ToEnd = std::min(Count, Size - Read);
  std::memcpy(Data, Buffer.GetData() + Read, ToEnd);
  std::memcpy(static_cast<uint8*>(Data) + ToEnd, Buffer.GetData(), Count - ToEnd);
  ReadIndex.exchange((Read + Count) % Size);
  WakeIfAsleep(*RoomFreed, bProducerAsleep);
}
