// EThreadPriorityLevel: the runtime's seven thread priority levels.
#pragma once

#include "CoreTypes.h"

// Each level is applied as the Windows thread priority named in its comment; other platforms
// apply the nearest priority they offer (see TranslateThreadPriority).
enum class EThreadPriorityLevel : int32 {
  AboveNormal = 0,   // 1
  Highest = 1,       // 2
  BelowNormal = 2,   // -1
  TimeCritical = 3,  // 2
  Lowest = 4,        // -2
  Normal = 5,        // 0
  Realtime = 6,      // 2
};

// The Windows thread priority (-2 lowest .. 2 highest) of a level. A value outside the seven
// levels is a fatal error.
int32 TranslateThreadPriority(EThreadPriorityLevel Level);
