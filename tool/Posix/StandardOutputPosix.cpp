// Standard output through the C library's buffered stream.
#include <cstdio>

#include "../StandardOutputInternal.h"

void WriteStandardOutput(const char* Text, int32 Count) {
  std::fwrite(Text, 1, static_cast<size_t>(Count), stdout);
}
