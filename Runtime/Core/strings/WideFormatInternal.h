// Observation point of FWideString::FromFormat, for tests that check its buffer strategy.
#pragma once

#include "CoreTypes.h"

// Called before every formatting pass with the pass's character limit (512 on the stack, then
// 1024, 2048, ... on the heap). Null, the default, observes nothing.
using FFormatPassObserver = void (*)(int32 Limit);
void SetFormatPassObserver(FFormatPassObserver Observer);
