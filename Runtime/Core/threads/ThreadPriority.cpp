// The level -> Windows priority table, kept as data so each platform maps the same numbers.
#include "threads/ThreadPriority.h"

#include "FatalError.h"

namespace {
const int32 WindowsPriorityOfLevel[] = {1, 2, -1, 2, -2, 0, 2};
}  // namespace

int32 TranslateThreadPriority(EThreadPriorityLevel Level) {
  const int32 Index = static_cast<int32>(Level);
  if (Index < 0 || Index >= static_cast<int32>(sizeof(WindowsPriorityOfLevel) / sizeof(int32))) {
    ReportFatalError("Unknown", 75, "Unknown Priority passed to TranslateThreadPriority()");
  }
  return WindowsPriorityOfLevel[Index];
}
