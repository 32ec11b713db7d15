// The platform's part of reading a key file.
#pragma once

#include "CoreTypes.h"

// Reads the start of the key file at Path into Buffer: at most Capacity bytes, ending early once a
// line break has been read. The file is opened directly, so a pipe or a device serves too; a
// relative path resolves like any other path of the tool. "-" means standard input: when that is
// a terminal, "Key: " is asked for on standard error and what is typed is not echoed. Returns the
// number of bytes read, or -1 when the file cannot be opened or read (or echo cannot be turned
// off).
int32 ReadKeyFileStart(const TCHAR* Path, uint8* Buffer, int32 Capacity);

// Puts back the terminal settings of a key prompt in progress, if there is one, so that an
// interrupted prompt does not leave the terminal without echo. Async-signal-safe: the
// interruption handler calls it.
void RestoreTerminalAfterPrompt();
