// FAsyncWriter: queues written bytes in a ring buffer that a thread of its own passes to an
// inner archive, flushing that archive from time to time.
#pragma once

#include <atomic>
#include <memory>

#include "CoreTypes.h"
#include "archives/Archive.h"
#include "containers/Array.h"
#include "memory/CriticalSection.h"
#include "threads/Runnable.h"

class FWorkerThread;
class IWaitEvent;

// The inner archive is not owned and must outlive the writer. Bytes reach it in order; all of
// them once FlushArchive has returned, and at the latest when the writer is destroyed. A
// failed write of the inner archive shows on this writer's flag after a later SerializeBytes,
// or at the latest after FlushArchive. When no thread can run, every call writes through. Once
// the process has been asked to exit (ExitRequest.h), a thread that stops handling requests is
// given up: the writer's flag is raised and no call waits for it any longer.
class FAsyncWriter final : public IRunnable, public FArchive {
 public:
  static constexpr int32 InitialBufferSize = 0x20000;

  // BufferSize bytes of ring buffer to begin with (at least 2).
  explicit FAsyncWriter(FArchive& InInner, int32 BufferSize = InitialBufferSize);
  ~FAsyncWriter() override;

  // Queues Length bytes. Waits for the thread first when they do not fit beside the bytes
  // still queued; a write as large as the buffer grows it to Length + 1 bytes.
  void SerializeBytes(void* Data, int64 Length) override;
  // Returns once every queued byte has reached the inner archive and the inner archive has been
  // flushed after them, with a failure of either on this writer's flag.
  void FlushArchive() override;

  // Room in the ring for the caller to fill in place, instead of handing the bytes to
  // SerializeBytes to copy: waits until a step of the ring, or the rest of it up to its end, lies
  // free in one piece at the write position, and returns it with its size in Count (at most a
  // step). Null, with Count 0, once the thread has stalled (the flag is then raised).
  uint8* ReserveBytes(int64& Count);
  // Queues the first Count reserved bytes, as SerializeBytes queues its copy.
  void CommitBytes(int64 Count);

  int32 GetBufferSize() const { return Buffer.Num(); }
  // The process-wide flush interval in seconds: 0.2 unless the runtime's command line sets
  // LOGFLUSHINTERVAL=.
  static double GetFlushInterval();

  bool Prepare() override;
  uint32 Work() override;
  void RequestStop() override;

 private:
  void SerializeChunk(const uint8* Data, int32 Length);
  // Publishes Count bytes written at Write and asks the thread to hand them over.
  void QueueWritten(int32 Write, int32 Count);
  // Hands the queued bytes to the inner archive while requests are pending; on the writer's
  // thread, or on the caller's when there is none.
  void WriteOut(bool bOnThread);
  // Adds a request and waits until the thread has handled every request.
  void WaitForRequests();
  // Waits until bDone holds or the thread has ended; gives a dead thread up (see the class).
  template <typename DoneFunction>
  void WaitForThread(DoneFunction&& bDone);
  void FlushInner();
  void TakeInnerError();

  std::unique_ptr<FWorkerThread> Thread;
  std::atomic<int32> StopCounter{0};
  std::atomic<bool> bThreadFinished{false};
  FArchive& Inner;
  TArray<uint8> Buffer;
  std::atomic<int32> ReadIndex{0};
  std::atomic<int32> WriteIndex{0};
  FCriticalSection Lock;
  std::atomic<int32> PendingRequests{0};
  std::atomic<int32> FlushRequests{0};
  double LastFlushTime = 0.0;
  // Set on the thread when the inner archive failed; raised on the caller's side, as the
  // archive's flags belong to one thread.
  std::atomic<bool> bInnerFailed{false};
  // Set on the caller's side when the thread stopped handling requests after an exit request
  // (a crashed worker): nothing waits for it again and nothing more is queued.
  bool bThreadStalled = false;
  // Signalled when a request is added or a stop asked for, and when the thread has handled a
  // request, so neither side sleeps longer than it must.
  IWaitEvent* RequestsAdded = nullptr;
  IWaitEvent* RequestsHandled = nullptr;
  // Set while a side sleeps on its event; the other side signals only then.
  std::atomic<bool> bThreadAsleep{false};
  std::atomic<bool> bCallerAsleep{false};
  // Each side first spins for the other; after a failed spin it sleeps straight away for a while.
  int32 ThreadSpinSkips = 0;
  int32 CallerSpinSkips = 0;
};
