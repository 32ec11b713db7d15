// main's argument vector points into the block the kernel shows as /proc/<pid>/cmdline, so
// writing over it there is enough.
#include "../ArgumentFillInternal.h"

void ScrubProcessArguments(int ArgumentCount, char** Arguments, const TArray<int32>& Indices) {
  FillArguments(Arguments, ArgumentCount, Indices);
}
