// The tool's arguments as the system holds them.
#pragma once

#include "containers/Array.h"
#include "strings/WideString.h"

// The arguments after the executable's path, decoded without loss. On POSIX they are main's
// bytes (DecodeByteName); on Windows main's copies are in the ANSI code page, which loses
// characters, so the system's UTF-16 command line is split instead.
TArray<FWideString> ReadToolArguments(int ArgumentCount, char** Arguments);
