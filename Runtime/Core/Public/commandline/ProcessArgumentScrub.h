// Hiding secret arguments, such as a key, from everyone who reads the process's command line.
#pragma once

#include "CoreTypes.h"
#include "containers/Array.h"

// Overwrites the arguments at Indices (0 is the executable) in the process's own argument memory
// with 'x', byte for byte, so the process list shows filler of the same length. The text is not
// cut: every argument keeps its place and length, and switches read later from the process's
// command line parse as before. Arguments is main's vector; indices outside it are skipped. Call
// it first thing in main, once the arguments have been copied and before anything reads the
// process's command line.
void ScrubProcessArguments(int ArgumentCount, char** Arguments, const TArray<int32>& Indices);
