// FAsyncReader: reads a source archive on a thread of its own into a ring buffer, from which
// the consumer takes the bytes like from any archive.
#pragma once

#include <atomic>
#include <memory>

#include "CoreTypes.h"
#include "archives/Archive.h"
#include "containers/Array.h"
#include "threads/Runnable.h"

class FWorkerThread;
class IWaitEvent;

// One producer (the reader's thread) and one consumer (the owner). The reader reads the
// source's total size once, from the source's current position; the source is not owned and
// must outlive the reader. Errors of the source show on this reader's error flag at the latest
// after the SerializeBytes that takes the bytes read with them. When no thread can run, or when the
// whole source fits in the ring, the consumer's calls read the source themselves.
class FAsyncReader final : public IRunnable, public FArchive {
 public:
  // BufferSize bytes of ring buffer (at least 2), of which one always stays free; a source
  // smaller than that gets a ring of its own size plus that byte.
  FAsyncReader(FArchive& InSource, int32 BufferSize, uint64 AffinityMask);
  ~FAsyncReader() override;

  // Bytes SerializeBytes can deliver now.
  int64 GetAvailableBytes() const;
  // Waits until at least MinBytes are available. False when TimeoutSeconds pass first, or at
  // once when the source has no more bytes to give.
  bool WaitForAvailableBytes(int64 MinBytes, float TimeoutSeconds);

  // Copies Length bytes out, or nothing at all when fewer are available (ask
  // GetAvailableBytes first).
  void SerializeBytes(void* Data, int64 Length) override;

  // The available bytes that lie in one piece at the read position, for the consumer to use
  // where they are instead of copying them out: Data points at them and their count is
  // returned, 0 when there are none. The producer keeps off them until ReleaseBytes. A source
  // error shows on the flag as with SerializeBytes.
  int64 PeekBytes(uint8*& Data);
  // Hands the first Count peeked bytes back to the producer.
  void ReleaseBytes(int64 Count);

  uint32 Work() override;
  void RequestStop() override;

 private:
  // Reads from the source until the buffer is full, the source is exhausted or a stop is asked,
  // at most LargestStep bytes per read and publication.
  void Fill(int32 LargestStep, int32 SmallestStep);
  // What the next step of Fill reads at Write: the free room in one piece there, at most
  // LargestStep. 0 when that is less than SmallestStep, unless it reaches the end of the source
  // or (but for the free byte) of the ring: the thread's steps then stay whole, and so do the
  // consumer's writes.
  int32 NextFillCount(int32 LargestStep, int32 SmallestStep, int32& Write) const;
  // The published bytes in one piece at the read index.
  int64 TakePiece(uint8*& Data);
  // The consumer's side of the source's error, taken once the bytes read with it are published.
  void TakeSourceError();
  int64 BufferedBytes() const;

  FArchive& Source;
  std::unique_ptr<FWorkerThread> Thread;
  std::atomic<bool> bStopRequested{false};
  TArray<uint8> Buffer;
  std::atomic<int32> ReadIndex{0};
  std::atomic<int32> WriteIndex{0};
  std::atomic<int64> RemainingBytes{0};
  // Set by the producer before it publishes the bytes read with the failure; the consumer
  // raises the flag on its own side, as the archive's flags belong to one thread.
  std::atomic<bool> bSourceFailed{false};
  // Signalled when the producer publishes bytes, and when the consumer frees room or asks the
  // thread to stop, so neither side sleeps longer than it must.
  IWaitEvent* BytesPublished = nullptr;
  IWaitEvent* RoomFreed = nullptr;
  // Set while a side sleeps on its event; the other side signals only then.
  std::atomic<bool> bConsumerAsleep{false};
  std::atomic<bool> bProducerAsleep{false};
  // Each side first spins for the other; after a failed spin it sleeps straight away for a while.
  int32 ProducerSpinSkips = 0;
  int32 ConsumerSpinSkips = 0;
};
