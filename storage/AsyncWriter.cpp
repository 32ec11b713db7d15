// The async writer: queueing with drain-before-copy, the thread's write-out and its flushes.
//
// The caller is whoever owns the writer; the thread is the writer's own. What they share, who
// writes it, and what makes a write visible to the other side:
//
//   field             written by                    published by
//   ring bytes        caller in [Write, Read)       the WriteIndex exchange, then the
//                     (the thread only reads them)  PendingRequests increment
//   ring size         caller, only while the thread the PendingRequests increment of the next
//                     is idle (all requests done)   request, which the thread waits for
//   WriteIndex        caller                        its own exchange
//   ReadIndex         thread (caller without one)   its own exchange
//   PendingRequests   caller adds, thread takes     atomic read-modify-writes
//   FlushRequests     caller adds, thread takes     atomic read-modify-writes
//   StopCounter       caller, in RequestStop        its atomic add, and the RequestsAdded signal
//   bThreadFinished   thread                        its store, and the RequestsHandled signal
//   bInnerFailed      thread                        its store, before the PendingRequests
//                                                   decrement the caller waits for
//   bCallerAsleep     caller                        sequentially consistent stores, read by the
//   bThreadAsleep     thread                        other side to decide whether to signal
//   LastFlushTime,    thread (caller without one)   not shared
//   ThreadSpinSkips
//   bThreadStalled,   caller                        not shared
//   CallerSpinSkips
//
// PendingRequests counts the caller's requests the thread has not answered yet: each queued
// write, drain and flush adds one, and each pass of the write-out answers one by handing over
// every byte queued at its start. StopCounter counts the stop requests; any of them ends the
// thread's loop. Lock serialises the caller's own calls (SerializeBytes, FlushArchive and the
// destructor, which also runs RequestStop's flush), so that a write never starts while a drain
// or flush of another call still waits; the thread never takes it.
#include "AsyncWriter.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SpinWaitInternal.h"
#include "commandline/CommandLineParse.h"
#include "commandline/CoreCommandLine.h"
#include "strings/TextCompare.h"
#include "threads/ExitRequest.h"
#include "threads/WaitEventPool.h"
#include "threads/WorkerThread.h"

namespace {

// The longest either side waits before it looks at the requests again.
constexpr uint32 LongestWaitMilliseconds = 10;

// Once the process has been asked to exit, a thread that handles no request for this many waits
// in a row is taken for dead: a worker that crashed never finishes and never handles one again.
constexpr int32 QuietWaitsBeforeGivingUp = 50;

// Larger writes go through in pieces, so the buffer's size always fits its 32-bit count.
constexpr int64 LargestChunk = 1 << 30;

// The thread hands the queued bytes over, and frees their room, in this many steps per ring, so
// that the caller fills the room of one step while the next is written out.
constexpr int32 StepsPerRing = 8;

int32 StepSize(int32 RingSize) {
  return std::max(RingSize / StepsPerRing, 1);
}

std::atomic<double> FlushIntervalSeconds{0.2};

// Looks for LOGFLUSHINTERVAL= at the start of a word and, when a number follows, makes it the
// process-wide interval.
void ReadFlushIntervalFromCommandLine() {
  if (!IsCommandLineSet()) {
    return;
  }
  const TCHAR* const Key = u"LOGFLUSHINTERVAL=";
  const int32 KeyLength = TextLength(Key);
  const TCHAR* Text = ReadCommandLine();
  for (const TCHAR* At = Text; *At != 0; ++At) {
    if ((At != Text && IsLetterOrDigit(At[-1])) || CompareNoCaseN(At, Key, KeyLength) != 0) {
      continue;
    }
    std::string Number;
    for (const TCHAR* Char = At + KeyLength; *Char != 0 && *Char < 128; ++Char) {
      if (std::strchr("0123456789+-.eE", static_cast<char>(*Char)) == nullptr) {
        break;
      }
      Number.push_back(static_cast<char>(*Char));
    }
    char* End = nullptr;
    const double Interval = std::strtod(Number.c_str(), &End);
    if (End != Number.c_str()) {
      FlushIntervalSeconds = Interval;
    }
    return;
  }
}

double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

double FAsyncWriter::GetFlushInterval() {
  return FlushIntervalSeconds;
}

FAsyncWriter::FAsyncWriter(FArchive& InInner, int32 BufferSize) : Inner(InInner) {
  SetIsWriting(true);
  Buffer.SetNumUninitialized(std::max(BufferSize, 2));
  ReadFlushIntervalFromCommandLine();
  RequestsAdded = FWaitEventPool::Get().GetPooledEvent(false);
  RequestsHandled = FWaitEventPool::Get().GetPooledEvent(false);
  if (CanUseThreads()) {
    const FWideString Name =
        FWideString::FromFormat(u"FAsyncWriter_%s", Inner.GetDisplayName().Text());
    Thread = FWorkerThread::Create(this, Name.Text(), 0, EThreadPriorityLevel::BelowNormal,
                                   FWorkerThread::AllProcessors, 0);
  }
}

FAsyncWriter::~FAsyncWriter() {
  {
    FScopeLock Guard(Lock);
    FlushRequests.fetch_add(1);
    WaitForRequests();
  }
  // Asks the thread to stop, which flushes once more, and waits for it to end. Thread stays set
  // meanwhile: that flush must still go to the thread rather than run here beside it.
  if (Thread != nullptr) {
    Thread->StopThread(true);
  }
  Thread.reset();
  FWaitEventPool::Get().ReturnPooledEvent(RequestsAdded);
  FWaitEventPool::Get().ReturnPooledEvent(RequestsHandled);
}

bool FAsyncWriter::Prepare() {
  bThreadFinished = false;
  return true;
}

uint32 FAsyncWriter::Work() {
  bThreadFinished = false;
  auto bHasWork = [this] { return PendingRequests.load() >= 1 || StopCounter.load() != 0; };
  while (StopCounter.load() == 0) {
    if (PendingRequests.load() >= 1) {
      WriteOut(true);
    } else if (NowSeconds() - LastFlushTime > FlushIntervalSeconds) {
      FlushInner();
    } else if (!SpinUntil(ThreadSpinSkips, bHasWork)) {
      SleepUnlessReady(*RequestsAdded, bThreadAsleep, LongestWaitMilliseconds, bHasWork);
    }
  }
  bThreadFinished = true;
  RequestsHandled->Signal();
  return 0;
}

void FAsyncWriter::RequestStop() {
  FlushArchive();
  StopCounter.fetch_add(1);
  RequestsAdded->Signal();
}

void FAsyncWriter::SerializeBytes(void* Data, int64 Length) {
  if (Data == nullptr || Length <= 0) {
    return;
  }
  FScopeLock Guard(Lock);
  const uint8* Bytes = static_cast<const uint8*>(Data);
  while (Length > 0) {
    const int32 Chunk = static_cast<int32>(std::min(Length, LargestChunk));
    SerializeChunk(Bytes, Chunk);
    Bytes += Chunk;
    Length -= Chunk;
  }
  TakeInnerError();
}

void FAsyncWriter::SerializeChunk(const uint8* Data, int32 Length) {
  if (bThreadStalled) {
    return;
  }
  const int32 Read = ReadIndex.load(std::memory_order_acquire);
  const int32 Write = WriteIndex.load(std::memory_order_relaxed);
  const int32 FreeRoom = Read > Write ? Read - Write : Buffer.Num() - Write + Read;
  if (Length >= FreeRoom) {
    WaitForRequests();
    // The thread may still read the buffer; the write fails instead (see WaitForRequests).
    if (bThreadStalled) {
      return;
    }
    // The thread is idle now and reads the buffer again only after the next request.
    if (Length >= Buffer.Num()) {
      Buffer.SetNumUninitialized(Length + 1);
    }
  }
  const int32 ToEnd = std::min(Length, Buffer.Num() - Write);
  std::memcpy(Buffer.GetData() + Write, Data, ToEnd);
  std::memcpy(Buffer.GetData(), Data + ToEnd, Length - ToEnd);
  QueueWritten(Write, Length);
}

void FAsyncWriter::QueueWritten(int32 Write, int32 Count) {
  WriteIndex.exchange((Write + Count) % Buffer.Num(), std::memory_order_acq_rel);
  PendingRequests.fetch_add(1);
  WakeIfAsleep(*RequestsAdded, bThreadAsleep);
  if (Thread == nullptr) {
    WriteOut(false);
  }
}

uint8* FAsyncWriter::ReserveBytes(int64& Count) {
  FScopeLock Guard(Lock);
  const int32 Size = Buffer.Num();
  int32 Write = 0;
  int32 Room = 0;
  // The free room in one piece at the write index: up to the byte before the read index, which
  // stays free, or up to the end of the ring (short of it when the read index is at 0). A piece
  // that runs to the end is taken whatever its size; the next one starts at the beginning.
  auto bEnoughRoom = [&] {
    const int32 Read = ReadIndex.load(std::memory_order_acquire);
    Write = WriteIndex.load(std::memory_order_relaxed);
    Room = Write < Read ? Read - Write - 1 : Size - Write - (Read == 0 ? 1 : 0);
    return Room >= StepSize(Size) || (Room > 0 && Room == Size - Write);
  };
  if (!bThreadStalled && !bEnoughRoom()) {
    WaitForThread(bEnoughRoom);
  }
  if (bThreadStalled) {
    TakeInnerError();
    Count = 0;
    return nullptr;
  }
  // One step, so the thread starts on it while the caller fills the next; whole, unless the
  // piece runs to the end of the ring: the thread hands steps over whole, and the inner archive
  // gets no piece cut short in between.
  Count = std::min(Room == Size - Write ? Room : Room - Room % StepSize(Size), StepSize(Size));
  return Buffer.GetData() + Write;
}

void FAsyncWriter::CommitBytes(int64 Count) {
  FScopeLock Guard(Lock);
  if (Count > 0 && !bThreadStalled) {
    QueueWritten(WriteIndex.load(std::memory_order_relaxed), static_cast<int32>(Count));
  }
  TakeInnerError();
}

void FAsyncWriter::WaitForRequests() {
  if (bThreadStalled) {
    return;
  }
  PendingRequests.fetch_add(1);
  WakeIfAsleep(*RequestsAdded, bThreadAsleep);
  if (Thread == nullptr) {
    WriteOut(false);
  }
  WaitForThread([this] { return PendingRequests.load() == 0; });
}

template <typename DoneFunction>
void FAsyncWriter::WaitForThread(DoneFunction&& bDone) {
  int32 QuietWaits = 0;
  auto bHandled = [&] { return bDone() || bThreadFinished.load(); };
  while (!bHandled()) {
    if (SpinUntil(CallerSpinSkips, bHandled) ||
        SleepUnlessReady(*RequestsHandled, bCallerAsleep, LongestWaitMilliseconds, bHandled)) {
      QuietWaits = 0;
    } else if (ExitRequested.load() && ++QuietWaits >= QuietWaitsBeforeGivingUp) {
      // Waiting on would never end; the bytes still queued are lost, so writes fail from now on.
      bThreadStalled = true;
      bInnerFailed = true;
      return;
    }
  }
}

void FAsyncWriter::WriteOut(bool bOnThread) {
  while (PendingRequests.load() > 0) {
    // Taken before the indices: a flush asked for after the caller's last write then finds that
    // write among the bytes handed over below.
    const int32 Flushes = FlushRequests.load();
    int32 Read = ReadIndex.load(std::memory_order_relaxed);
    const int32 Write = WriteIndex.load(std::memory_order_acquire);
    const int32 Size = Buffer.Num();
    // A step at a time, each step's room handed back at once.
    while (Read != Write) {
      const int32 Count = std::min(StepSize(Size), (Write > Read ? Write : Size) - Read);
      Inner.SerializeBytes(Buffer.GetData() + Read, Count);
      Read = Read + Count == Size ? 0 : Read + Count;
      ReadIndex.exchange(Read, std::memory_order_acq_rel);
      WakeIfAsleep(*RequestsHandled, bCallerAsleep);
    }
    if (Inner.HasError()) {
      bInnerFailed = true;
    }
    if (bOnThread && NowSeconds() - LastFlushTime > FlushIntervalSeconds) {
      FlushInner();
    }
    if (Flushes > 0) {
      FlushInner();
      FlushRequests.fetch_sub(Flushes);
    }
    // Only now is the request handled: a caller waiting in FlushArchive returns after the flush,
    // with its failure in bInnerFailed, and no longer shares the inner archive with this thread.
    PendingRequests.fetch_sub(1);
    WakeIfAsleep(*RequestsHandled, bCallerAsleep);
  }
}

void FAsyncWriter::FlushInner() {
  Inner.FlushArchive();
  LastFlushTime = NowSeconds();
  if (Inner.HasError()) {
    bInnerFailed = true;
  }
}

void FAsyncWriter::FlushArchive() {
  FScopeLock Guard(Lock);
  FlushRequests.fetch_add(1);
  WaitForRequests();
  TakeInnerError();
}

void FAsyncWriter::TakeInnerError() {
  if (bInnerFailed.load()) {
    RaiseError();
  }
}
