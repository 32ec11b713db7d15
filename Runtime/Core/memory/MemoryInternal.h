// Memory-area details that callers must not use; tests observe the creation through them.
#pragma once

#include "CoreTypes.h"

// How many times the global allocator was created: 1 once any front call needed it, 0 before.
uint32 CountGlobalAllocatorCreations();
