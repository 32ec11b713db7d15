// main's argument vector points into the block the kernel shows as /proc/<pid>/cmdline, so
// writing over it there is enough.
#include "commandline/ProcessArgumentScrub.h"

void ScrubProcessArguments(int ArgumentCount, char** Arguments, const TArray<int32>& Indices) {
  for (const int32 Index : Indices) {
    if (Index < 0 || Index >= ArgumentCount || Arguments[Index] == nullptr) {
      continue;
    }
    // Not a zero: a zero would split the argument in two for every later reader.
    for (char* Byte = Arguments[Index]; *Byte != 0; ++Byte) {
      *Byte = 'x';
    }
  }
}
