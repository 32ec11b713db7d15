// How many processors the process may run on.
#pragma once

#include "CoreTypes.h"

// The processors in the process's affinity, which a container or `taskset` may keep below the
// machine's count; at least 1.
int32 CountUsableProcessors();
