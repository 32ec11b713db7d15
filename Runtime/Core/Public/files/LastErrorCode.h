// The system's last error code for the calling thread, as file operations leave it.
#pragma once

#include "CoreTypes.h"

int32 GetLastErrorCode();
// Puts back a code noted earlier, so that a caller sees the failure that mattered.
void SetLastErrorCode(int32 Code);
// The code says the entry a call would have created exists already.
bool IsEntryExistsCode(int32 Code);
// The code says a name was a link (a reparse point on Windows) where none is followed.
bool IsLinkCode(int32 Code);
