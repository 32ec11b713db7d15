// ParallelFor: runs a body once for every index of a range, spread over a few threads.
#pragma once

#include "CoreTypes.h"
#include "containers/FunctionRef.h"

// Runs Body(0) .. Body(Count - 1) and returns when every call has returned. With
// bStayOnCallingThread, a Count of 1, or threads unavailable, the calls run in order on the
// calling thread; otherwise they run in no set order on the calling thread and worker threads
// (as many in all as there are processors, at least 2), so Body must be safe to call
// concurrently. A Count of 0 or less calls nothing.
void ParallelFor(int32 Count, TFunctionRef<void(int32)> Body, bool bStayOnCallingThread = false);
