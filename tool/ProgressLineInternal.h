// The progress line a long run shows on a terminal's standard error, and the counts behind it.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include "CoreTypes.h"
#include "threads/Runnable.h"

class FWorkerThread;
class IWaitEvent;

// What the line shows at one moment.
struct FProgressFigures {
  // -1 for a single file: no file counts are shown.
  int32 FilesTotal = -1;
  int32 FilesDone = 0;
  int64 BytesTotal = 0;
  int64 BytesDone = 0;
  double Seconds = 0.0;
};

// Writes the line for Figures into Buffer, cut to Columns - 1 characters so that the cursor
// never wraps (80 columns when Columns is 0: unknown). Returns the characters written, without
// the closing zero.
int32 FormatProgressLine(const FProgressFigures& Figures, int32 Columns, char* Buffer,
                         int32 BufferSize);

// The run's shared counts, and the thread that draws them at most ten times a second once the
// run has gone on for a second. Counting is safe from any thread. Messages printed meanwhile take
// the line off the terminal first (FProgressMessageGuard). One line at a time per process.
class FProgressLine final : public IRunnable {
 public:
  // Null, with no thread, unless standard error is a terminal.
  static std::unique_ptr<FProgressLine> StartOnTerminal();

  // Counts only; the line is drawn once Start has run.
  FProgressLine();
  // Stops the drawing and erases the line.
  ~FProgressLine() override;
  FProgressLine(const FProgressLine&) = delete;
  FProgressLine& operator=(const FProgressLine&) = delete;

  // The totals, once known (FilesTotal -1 for a single file); nothing is drawn before.
  void SetTotals(int32 FilesTotal, int64 BytesTotal);
  void AddBytes(int64 Count) { BytesDone.fetch_add(Count, std::memory_order_relaxed); }
  void AddFile() { FilesDone.fetch_add(1, std::memory_order_relaxed); }
  FProgressFigures GetFigures() const;

  uint32 Work() override;
  void RequestStop() override;

 private:
  bool Start();
  void Draw();

  std::atomic<int32> FilesTotal{-1};
  std::atomic<int32> FilesDone{0};
  std::atomic<int64> BytesTotal{0};
  std::atomic<int64> BytesDone{0};
  std::atomic<bool> bTotalsKnown{false};
  std::atomic<bool> bStopRequested{false};
  const std::chrono::steady_clock::time_point StartTime;
  IWaitEvent* StopEvent = nullptr;
  std::unique_ptr<FWorkerThread> Thread;
};

// For the life of the scope, the file of FileSize bytes is in hand on the calling thread: the
// bytes CountProgressBytes reports are its, and at the end it counts as done with its whole size,
// however far it got. Does nothing when Line is null.
class FProgressFileScope {
 public:
  FProgressFileScope(FProgressLine* Line, int64 FileSize);
  ~FProgressFileScope();
  FProgressFileScope(const FProgressFileScope&) = delete;
  FProgressFileScope& operator=(const FProgressFileScope&) = delete;

  void Count(int64 Bytes);

 private:
  FProgressLine* Line;
  int64 FileSize;
  int64 Counted = 0;
  FProgressFileScope* Outer;
};

// The copy loops' hook: Bytes more of the file in hand on this thread are done. Costs a
// thread-local read when no line is shown.
void CountProgressBytes(int64 Bytes);

// Held by PrintMessage: while a line may be shown, standard output is flushed, the line erased,
// and the message printed and flushed before the line may come back.
class FProgressMessageGuard {
 public:
  FProgressMessageGuard();
  ~FProgressMessageGuard();
  FProgressMessageGuard(const FProgressMessageGuard&) = delete;
  FProgressMessageGuard& operator=(const FProgressMessageGuard&) = delete;

 private:
  bool bHeld = false;
};

// For the interruption handler: erases a shown line. Async-signal-safe.
void EraseProgressLineOnSignal();
