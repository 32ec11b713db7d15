// Running the files of a folder side by side while printing as a one-at-a-time run would.
#pragma once

#include "CoreTypes.h"
#include "containers/FunctionRef.h"

// The most workers -jobs allows.
inline constexpr int32 MostJobs = 256;

// Runs Job(0) .. Job(Count - 1) on Workers threads (the calling one among them) and returns how
// many returned true. What the jobs print (PrintMessage) comes out whole per job and in index
// order, exactly as a run of one job after the other prints it. Jobs start in index order, and at
// most twice Workers jobs are started or held back ahead of the first one not yet printed, which
// bounds the memory the waiting messages take. With one worker, or one job, the jobs run in order
// on the calling thread. Once exit is requested (a worker crashed) no further job starts.
int32 RunOrderedJobs(int32 Count, int32 Workers, TFunctionRef<bool(int32 Index)> Job);
