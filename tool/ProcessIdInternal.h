// The number the system knows this process by.
#pragma once

#include "CoreTypes.h"

uint32 GetCurrentProcessId();
