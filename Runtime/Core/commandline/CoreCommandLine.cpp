// The stored command line: a fixed buffer filled once early and read by components later.
#include "commandline/CoreCommandLine.h"

#include "FatalError.h"
#include "commandline/CommandLineParse.h"

namespace {
// Static storage, never freed: readers on other threads may still look at it during exit.
constinit FCoreCommandLine GCoreCommandLine;
}  // namespace

bool FCoreCommandLine::Store(const TCHAR* Text) {
  int32 Length = 0;
  if (Text != nullptr) {
    while (Length < BufferSize - 1 && Text[Length] != 0) {
      Buffer[Length] = Text[Length];
      ++Length;
    }
  }
  Buffer[Length] = 0;
  bIsSet = true;
  return true;
}

const TCHAR* FCoreCommandLine::Read() const {
  if (!bIsSet) {
    ReportFatalError(__FILE__, __LINE__,
                     "Attempting to get the command line but it hasn't been initialized yet.");
  }
  return Buffer;
}

bool FCoreCommandLine::CanUseThreads() {
  if (!bIsSet) {
    return true;
  }
  std::call_once(ThreadsDecided, [this] { bCanUseThreads = !HasSwitch(Read(), u"nothreading"); });
  return bCanUseThreads;
}

bool StoreCommandLine(const TCHAR* Text) {
  return GCoreCommandLine.Store(Text);
}

const TCHAR* ReadCommandLine() {
  return GCoreCommandLine.Read();
}

bool IsCommandLineSet() {
  return GCoreCommandLine.IsSet();
}

bool CanUseThreads() {
  return GCoreCommandLine.CanUseThreads();
}
