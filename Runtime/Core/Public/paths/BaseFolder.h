// The base folder that relative paths resolve against, and the root folder derived from it.
#pragma once

#include "CoreTypes.h"
#include "strings/WideString.h"

// Filled once on first use from the process's own command line: "-basedir=<folder>", else the
// working folder when "-BaseFromWorkingDir" appears, else the executable's folder. Ends with '/'
// unless it is empty. The text lives until exit; any thread may call.
const TCHAR* GetBaseFolder();

// The base folder with "../../../" joined to it and its dot segments collapsed.
FWideString GetRootFolder();
