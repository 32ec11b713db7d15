// The platform's part of the process command line.
#pragma once

#include "containers/Array.h"
#include "strings/WideString.h"

// The process's arguments, the executable first, as the system reports them; empty when it
// cannot tell. Bytes that are not valid UTF-8 are kept as escapes (DecodeByteName), never
// refused.
TArray<FWideString> ReadProcessArguments();
