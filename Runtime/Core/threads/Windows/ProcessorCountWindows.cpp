// The usable processors from the process's affinity mask.
#include <bit>

#include "Windows/WindowsHeaders.h"
#include "threads/ProcessorCount.h"

int32 CountUsableProcessors() {
  DWORD_PTR ProcessMask = 0;
  DWORD_PTR SystemMask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &ProcessMask, &SystemMask) && ProcessMask != 0) {
    return std::popcount(static_cast<uint64>(ProcessMask));
  }
  return 1;
}
