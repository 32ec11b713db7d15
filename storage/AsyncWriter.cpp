// The async writer: queueing with drain-before-copy, the thread's write-out and its flushes.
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

FAsyncWriter::FAsyncWriter(FArchive& InInner) : Inner(InInner) {
  SetIsWriting(true);
  Buffer.SetNumUninitialized(InitialBufferSize);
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
  const int32 Size = Buffer.Num();
  const int32 ToEnd = std::min(Length, Size - Write);
  std::memcpy(Buffer.GetData() + Write, Data, ToEnd);
  std::memcpy(Buffer.GetData(), Data + ToEnd, Length - ToEnd);
  WriteIndex.exchange((Write + Length) % Size, std::memory_order_acq_rel);
  PendingRequests.fetch_add(1);
  WakeIfAsleep(*RequestsAdded, bThreadAsleep);
  if (Thread == nullptr) {
    WriteOut(false);
  }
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
  int32 QuietWaits = 0;
  auto bHandled = [this] { return PendingRequests.load() == 0 || bThreadFinished.load(); };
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
    const int32 Read = ReadIndex.load(std::memory_order_relaxed);
    const int32 Write = WriteIndex.load(std::memory_order_acquire);
    uint8* const Data = Buffer.GetData();
    if (Write > Read) {
      Inner.SerializeBytes(Data + Read, Write - Read);
    } else if (Write < Read) {
      Inner.SerializeBytes(Data + Read, Buffer.Num() - Read);
      Inner.SerializeBytes(Data, Write);
    }
    ReadIndex.exchange(Write, std::memory_order_acq_rel);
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
