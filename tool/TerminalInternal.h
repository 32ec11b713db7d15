// Standard error as a terminal: whether it is one, how wide it is, and writing to it.
#pragma once

#include "CoreTypes.h"

// True when standard error is an interactive terminal (on Windows a console: a null device
// answers isatty too).
bool IsErrorStreamTerminal();

// The width of the terminal standard error shows on, in columns; 0 when unknown. Asked anew at
// each call, so a resized window is followed.
int32 GetErrorStreamColumns();

// Writes Count bytes to standard error, unbuffered. Async-signal-safe on POSIX.
void WriteErrorStream(const char* Bytes, int32 Count);
