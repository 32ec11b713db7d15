// Standard output, where every message of the tool goes.
#pragma once

#include "CoreTypes.h"

// Writes Count bytes of UTF-8 text whose lines end in "\n". On Windows the lines end in CR LF,
// and a console is written as UTF-16 (WriteConsoleW), so that any path shows whatever the
// console's code page. A failed write is dropped quietly.
void WriteStandardOutput(const char* Text, int32 Count);

// Writes Text at once, after what earlier writes hold back, allocating nothing: for a fatal path,
// where the allocator may be what failed.
void WriteStandardOutputNow(const char* Text, int32 Count);
