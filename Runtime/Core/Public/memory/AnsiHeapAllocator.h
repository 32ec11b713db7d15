// FAnsiHeapAllocator: the C runtime heap's set-up at start-up. Never used for allocation.
#pragma once

#include "CoreTypes.h"

// Built once during static initialisation; all it does is tune the C runtime heap where the
// platform offers a low-fragmentation mode.
class FAnsiHeapAllocator {
 public:
  FAnsiHeapAllocator();

  const TCHAR* GetAllocatorName() const { return u"ANSI"; }
};
