// Where the process runs from, as the operating system reports it.
#pragma once

#include "strings/WideString.h"

// The executable's full file name; empty when the system cannot tell.
FWideString ReadExecutablePath();

// The current working folder, without a trailing separator; empty when the system cannot tell.
FWideString ReadWorkingFolder();
