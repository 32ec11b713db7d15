// The out-of-memory report: what an allocator calls when it cannot hand out memory it must.
#pragma once

#include "CoreTypes.h"

// The last request that ran out of memory, kept for crash reports.
struct FOutOfMemoryRequest {
  uint64 Size = 0;
  uint32 Alignment = 0;
};

// Records the request and raises the fatal error "Ran out of memory allocating <Size> bytes with
// alignment <Alignment>", which ends the process. Returns only to a call made from inside a report
// already under way on the same thread; any other thread that runs out of memory meanwhile waits
// for the process to end.
void ReportOutOfMemory(uint64 Size, uint32 Alignment);

FOutOfMemoryRequest GetLastOutOfMemoryRequest();
