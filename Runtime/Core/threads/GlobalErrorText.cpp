// The crash report text shared by every thread.
#include "threads/GlobalErrorText.h"

#include <mutex>

TCHAR GlobalErrorText[GlobalErrorTextCapacity] = {};

namespace {
// Two threads crashing together must not interleave their appends.
std::mutex AppendLock;
}  // namespace

void AppendGlobalErrorText(const TCHAR* Text) {
  if (Text == nullptr) {
    return;
  }
  std::lock_guard<std::mutex> Guard(AppendLock);
  int32 Length = 0;
  while (GlobalErrorText[Length] != 0) {
    ++Length;
  }
  while (*Text != 0 && Length < GlobalErrorTextCapacity - 1) {
    GlobalErrorText[Length++] = *Text++;
  }
  GlobalErrorText[Length] = 0;
}
