// The progress line: its text, the thread that draws it, and how messages and signals clear it.
#include "ProgressLineInternal.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "TerminalInternal.h"
#include "memory/CriticalSection.h"
#include "threads/WaitEvent.h"
#include "threads/WaitEventPool.h"
#include "threads/WorkerThread.h"

namespace {

constexpr uint32 DrawIntervalMilliseconds = 100;
constexpr double SecondsBeforeShown = 1.0;
constexpr int32 UnknownColumns = 80;
// Longer than any line the figures make.
constexpr int32 LineBufferSize = 160;

// Messages and drawing take turns on the terminal.
FCriticalSection& GetTerminalLock() {
  static FCriticalSection Lock;
  return Lock;
}

// A line exists: messages must take the lock and clear the terminal.
std::atomic<bool> bLineActive{false};
// The columns the shown line covers; 0 when none is shown. Lock-free, for the signal handler.
std::atomic<int32> ShownColumns{0};
static_assert(std::atomic<int32>::is_always_lock_free);

thread_local FProgressFileScope* CurrentFile = nullptr;

// Overwrites the shown line with spaces and returns to its start: plain characters that every
// terminal and console understands. Async-signal-safe.
void EraseShownLine() {
  static const char Spaces[] = "                                                                ";
  int32 Left = ShownColumns.exchange(0);
  if (Left <= 0) {
    return;
  }
  WriteErrorStream("\r", 1);
  while (Left > 0) {
    const int32 Count = std::min(Left, static_cast<int32>(sizeof(Spaces) - 1));
    WriteErrorStream(Spaces, Count);
    Left -= Count;
  }
  WriteErrorStream("\r", 1);
}

// "1023 B", "1.5 KiB", ..., "3.2 TiB".
void FormatBytes(int64 Bytes, char* Buffer, size_t Size) {
  static const char* const Units[] = {"KiB", "MiB", "GiB", "TiB", "PiB"};
  if (Bytes < 1024) {
    std::snprintf(Buffer, Size, "%lld B", static_cast<long long>(std::max<int64>(Bytes, 0)));
    return;
  }
  double Value = static_cast<double>(Bytes) / 1024.0;
  size_t Unit = 0;
  while (Value >= 1024.0 && Unit + 1 < std::size(Units)) {
    Value /= 1024.0;
    ++Unit;
  }
  std::snprintf(Buffer, Size, "%.1f %s", Value, Units[Unit]);
}

// "0:42", "1:02:03"; "--:--" when unknown.
void FormatDuration(double Seconds, char* Buffer, size_t Size) {
  if (!(Seconds >= 0.0) || Seconds > 359999.0) {
    std::snprintf(Buffer, Size, "--:--");
    return;
  }
  const long Whole = static_cast<long>(Seconds + 0.5);
  if (Whole >= 3600) {
    std::snprintf(Buffer, Size, "%ld:%02ld:%02ld", Whole / 3600, Whole / 60 % 60, Whole % 60);
  } else {
    std::snprintf(Buffer, Size, "%ld:%02ld", Whole / 60, Whole % 60);
  }
}

}  // namespace

int32 FormatProgressLine(const FProgressFigures& Figures, int32 Columns, char* Buffer,
                         int32 BufferSize) {
  if (BufferSize <= 0) {
    return 0;
  }
  char Done[32];
  char Total[32];
  char Rate[32];
  char Left[32];
  FormatBytes(Figures.BytesDone, Done, sizeof(Done));
  FormatBytes(Figures.BytesTotal, Total, sizeof(Total));
  const double BytesPerSecond =
      Figures.Seconds > 0.0 ? static_cast<double>(Figures.BytesDone) / Figures.Seconds : 0.0;
  FormatBytes(static_cast<int64>(BytesPerSecond), Rate, sizeof(Rate));
  const int64 BytesLeft = std::max<int64>(Figures.BytesTotal - Figures.BytesDone, 0);
  FormatDuration(BytesLeft == 0         ? 0.0
                 : BytesPerSecond > 0.0 ? static_cast<double>(BytesLeft) / BytesPerSecond
                                        : -1.0,
                 Left, sizeof(Left));

  char Files[40] = "";
  if (Figures.FilesTotal >= 0) {
    std::snprintf(Files, sizeof(Files), "%d/%d files  ", Figures.FilesDone, Figures.FilesTotal);
  }
  const int Length = std::snprintf(Buffer, static_cast<size_t>(BufferSize),
                                   "%s%s / %s  %s/s  %s left", Files, Done, Total, Rate, Left);
  const int32 Fit = (Columns > 0 ? Columns : UnknownColumns) - 1;
  const int32 Written = std::clamp<int32>(std::min(Length, BufferSize - 1), 0, std::max(Fit, 0));
  Buffer[Written] = '\0';
  return Written;
}

std::unique_ptr<FProgressLine> FProgressLine::StartOnTerminal() {
  if (!IsErrorStreamTerminal()) {
    return nullptr;
  }
  std::unique_ptr<FProgressLine> Line = std::make_unique<FProgressLine>();
  // Without a thread the run simply shows no line.
  return Line->Start() ? std::move(Line) : nullptr;
}

FProgressLine::FProgressLine() : StartTime(std::chrono::steady_clock::now()) {}

FProgressLine::~FProgressLine() {
  // Joins the drawing thread, so nothing is drawn after the erase below.
  Thread.reset();
  if (StopEvent != nullptr) {
    FScopeLock Lock(GetTerminalLock());
    EraseShownLine();
    bLineActive.store(false);
    FWaitEventPool::Get().ReturnPooledEvent(StopEvent);
  }
}

bool FProgressLine::Start() {
  StopEvent = FWaitEventPool::Get().GetPooledEvent(false);
  if (StopEvent == nullptr) {
    return false;
  }
  bLineActive.store(true);
  Thread = FWorkerThread::Create(this, u"FProgressLine", 0, EThreadPriorityLevel::BelowNormal);
  return Thread != nullptr;
}

void FProgressLine::SetTotals(int32 InFilesTotal, int64 InBytesTotal) {
  FilesTotal.store(InFilesTotal);
  BytesTotal.store(InBytesTotal);
  bTotalsKnown.store(true, std::memory_order_release);
}

FProgressFigures FProgressLine::GetFigures() const {
  FProgressFigures Figures;
  Figures.FilesTotal = FilesTotal.load();
  Figures.FilesDone = FilesDone.load(std::memory_order_relaxed);
  Figures.BytesTotal = BytesTotal.load();
  Figures.BytesDone = BytesDone.load(std::memory_order_relaxed);
  Figures.Seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - StartTime).count();
  return Figures;
}

uint32 FProgressLine::Work() {
  // The check comes before each wait, so a thread held up past the second draws at once.
  while (!bStopRequested.load(std::memory_order_acquire)) {
    if (bTotalsKnown.load(std::memory_order_acquire) && GetFigures().Seconds > SecondsBeforeShown) {
      Draw();
    }
    StopEvent->WaitFor(DrawIntervalMilliseconds);
  }
  return 0;
}

void FProgressLine::RequestStop() {
  bStopRequested.store(true, std::memory_order_release);
  StopEvent->Signal();
}

void FProgressLine::Draw() {
  char Line[LineBufferSize + 2];
  Line[0] = '\r';
  // The width is asked at every draw, so a resized window is followed.
  const int32 Columns = GetErrorStreamColumns();
  int32 Length = 1 + FormatProgressLine(GetFigures(), Columns, Line + 1, LineBufferSize);
  FScopeLock Lock(GetTerminalLock());
  // Spaces cover what is left of a longer line before, within the width.
  const int32 Fit = (Columns > 0 ? Columns : UnknownColumns) - 1;
  const int32 Previous = std::min(ShownColumns.load(), Fit);
  // Counted as shown before it is written, so a signal meanwhile erases it all.
  ShownColumns.store(std::max(Previous, Length - 1));
  while (Length - 1 < Previous && Length < LineBufferSize + 1) {
    Line[Length++] = ' ';
  }
  WriteErrorStream(Line, Length);
  ShownColumns.store(Length - 1);
}

FProgressFileScope::FProgressFileScope(FProgressLine* InLine, int64 InFileSize)
    : Line(InLine), FileSize(InFileSize), Outer(CurrentFile) {
  if (Line != nullptr) {
    CurrentFile = this;
  }
}

FProgressFileScope::~FProgressFileScope() {
  if (Line == nullptr) {
    return;
  }
  // A failed file is done too; a file that grew while read counts no more than its size.
  Line->AddBytes(std::max<int64>(FileSize - Counted, 0));
  Line->AddFile();
  CurrentFile = Outer;
}

void FProgressFileScope::Count(int64 Bytes) {
  const int64 Counting = std::clamp<int64>(FileSize - Counted, 0, Bytes);
  Counted += Counting;
  Line->AddBytes(Counting);
}

void CountProgressBytes(int64 Bytes) {
  if (CurrentFile != nullptr) {
    CurrentFile->Count(Bytes);
  }
}

FProgressMessageGuard::FProgressMessageGuard() {
  if (!bLineActive.load()) {
    return;
  }
  GetTerminalLock().Lock();
  bHeld = true;
  // What was printed before goes out before the line is taken away.
  std::fflush(stdout);
  EraseShownLine();
}

FProgressMessageGuard::~FProgressMessageGuard() {
  if (bHeld) {
    std::fflush(stdout);
    GetTerminalLock().Unlock();
  }
}

void EraseProgressLineOnSignal() {
  EraseShownLine();
}
