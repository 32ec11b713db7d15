// The C runtime heap's start-up set-up.
#include "memory/AnsiHeapAllocator.h"

#include "MemoryPlatformInternal.h"

FAnsiHeapAllocator::FAnsiHeapAllocator() {
  SwitchHeapToLowFragmentation();
}

namespace {
// Built during static initialisation, before the program runs.
const FAnsiHeapAllocator AnsiHeapAllocator;
}  // namespace
