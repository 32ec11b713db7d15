// The process's own command line as one text, the form in which the runtime's path and thread
// switches are read.
#pragma once

#include "CoreTypes.h"
#include "containers/Array.h"
#include "strings/WideString.h"

// The process's arguments, the executable first, as the system reports them, read anew at each
// call; empty when it cannot tell. Bytes that are not valid UTF-8 are kept as escapes
// (DecodeByteName), never refused.
TArray<FWideString> ReadProcessArguments();

// The executable and its arguments joined by single spaces; built once, on first call (from any
// thread), and kept for the life of the process. Empty when the system does not tell.
const TCHAR* GetProcessCommandLine();

// Joins arguments as a command line shows them: an argument holding white space is quoted, and
// when it has the form key=value only its value is, so that value parsing still finds the key.
FWideString JoinCommandLineArguments(const TArray<FWideString>& Arguments);
