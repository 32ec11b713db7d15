// The async reader: the producer's fill with its wrap-around, and the consumer's copy.
//
// What the two sides share, who writes it, and what makes a write visible to the other side:
//
//   field             written by                  published by
//   ring bytes        producer in [Write, Read-1) the WriteIndex exchange that follows them
//                     (consumer only reads them)  (the ReadIndex exchange hands room back)
//   WriteIndex        producer                    its own sequentially consistent exchange
//   ReadIndex         consumer                    its own sequentially consistent exchange
//   RemainingBytes    producer (the owner sets it the store after the WriteIndex exchange; the
//                     before the thread starts)   thread's start publishes the first value
//   bSourceFailed     producer                    the WriteIndex exchange after it
//   bStopRequested    the owner, in RequestStop   its exchange, and the RoomFreed signal
//   bConsumerAsleep   consumer                    sequentially consistent stores, read by the
//   bProducerAsleep   producer                    other side to decide whether to signal
//   *SpinSkips        each side its own           not shared
//
// There is no lock: there is one consumer by contract, and without a thread the consumer's call
// runs the fill itself, so each field above still has a single writer.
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
// The thread publishes its bytes in this many steps per ring, so that the consumer starts on the
// first step while the next is read: one step per ring would make the two sides take turns.
constexpr int32 StepsPerRing = 8;
}  // namespace

FAsyncReader::FAsyncReader(FArchive& InSource, int32 BufferSize, uint64 AffinityMask)
    : Source(InSource) {
  SetIsReading(true);
  RemainingBytes = Source.GetTotalSize();
  // A ring of fewer than two bytes could never hold one; one larger than the source plus its free
  // byte would never be filled.
  const int64 Needed = std::max<int64>(RemainingBytes.load(), 0) + 1;
  Buffer.SetNumUninitialized(
      std::max<int32>(static_cast<int32>(std::min<int64>(BufferSize, Needed)), 2));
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
  const int32 Step = std::max(Buffer.Num() / StepsPerRing, 1);
  auto bCanFill = [&] {
    int32 Write = 0;
    return NextFillCount(Step, Step, Write) > 0;
  };
  auto bCanFillOrStop = [&] {
    return bCanFill() || bStopRequested.load(std::memory_order_acquire);
  };
  while (!bStopRequested.load(std::memory_order_acquire)) {
    if (bCanFill()) {
      Fill(Step, Step);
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

int32 FAsyncReader::NextFillCount(int32 LargestStep, int32 SmallestStep, int32& Write) const {
  const int32 Size = Buffer.Num();
  const int64 Remaining = RemainingBytes.load(std::memory_order_relaxed);
  // Sequentially consistent, as a side deciding to sleep reads it (see SleepUnlessReady).
  const int32 Read = ReadIndex.load();
  Write = WriteIndex.load(std::memory_order_relaxed);
  // The free room in one piece at the write index: up to the byte before the read index, which
  // stays free, or up to the end of the ring (short of it when the read index is at 0).
  const int32 Room = Write < Read ? Read - Write - 1 : Size - Write - (Read == 0 ? 1 : 0);
  const int32 Count = static_cast<int32>(std::min<int64>({Remaining, Room, LargestStep}));
  // A step that ends at the end of the ring continues at its start with the next one; one that
  // ends a byte short of it (the byte that stays free while the consumer is at the start) fills
  // the ring, and the one byte after it brings the steps back in line.
  const bool bWholeStep =
      Count >= std::min<int64>(SmallestStep, Remaining) || Write + Count >= Size - 1;
  return Count > 0 && bWholeStep ? Count : 0;
}

void FAsyncReader::Fill(int32 LargestStep, int32 SmallestStep) {
  const int32 Size = Buffer.Num();
  uint8* const Data = Buffer.GetData();
  while (!bStopRequested.load(std::memory_order_acquire)) {
    int32 Write = 0;
    const int32 Count = NextFillCount(LargestStep, SmallestStep, Write);
    if (Count == 0) {
      return;
    }
    Source.SerializeBytes(Data + Write, Count);
    if (Source.HasError()) {
      bSourceFailed.store(true, std::memory_order_relaxed);
    }
    // The index goes out first: a consumer that finds nothing remaining then also finds the
    // last bytes published.
    WriteIndex.exchange(Write + Count == Size ? 0 : Write + Count);
    RemainingBytes.store(RemainingBytes.load(std::memory_order_relaxed) - Count);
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
    TakeSourceError();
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
  if (Thread == nullptr) {
    Fill(Buffer.Num(), 1);
  }
  const int64 Buffered = BufferedBytes();
  // After the indices: a failure published with these bytes shows now.
  TakeSourceError();
  if (Length > Buffered) {
    return;
  }
  // At most two pieces, when the bytes wrap around the end of the ring.
  uint8* Destination = static_cast<uint8*>(Data);
  while (Length > 0) {
    uint8* Piece = nullptr;
    const int64 Count = std::min(TakePiece(Piece), Length);
    std::memcpy(Destination, Piece, static_cast<size_t>(Count));
    ReleaseBytes(Count);
    Destination += Count;
    Length -= Count;
  }
}

int64 FAsyncReader::PeekBytes(uint8*& Data) {
  if (Thread == nullptr) {
    Fill(Buffer.Num(), 1);
  }
  const int64 Count = TakePiece(Data);
  TakeSourceError();
  return Count;
}

int64 FAsyncReader::TakePiece(uint8*& Data) {
  const int32 Read = ReadIndex.load(std::memory_order_relaxed);
  const int32 Write = WriteIndex.load(std::memory_order_acquire);
  Data = Buffer.GetData() + Read;
  return Write >= Read ? Write - Read : Buffer.Num() - Read;
}

void FAsyncReader::ReleaseBytes(int64 Count) {
  const int32 Read = ReadIndex.load(std::memory_order_relaxed);
  ReadIndex.exchange(static_cast<int32>((Read + Count) % Buffer.Num()));
  WakeIfAsleep(*RoomFreed, bProducerAsleep);
}

void FAsyncReader::TakeSourceError() {
  if (bSourceFailed.load(std::memory_order_relaxed)) {
    RaiseError();
  }
}
