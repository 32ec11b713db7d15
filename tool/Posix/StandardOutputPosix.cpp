// Standard output through the C library's buffered stream.
#include <unistd.h>

#include <cstdio>

#include "../StandardOutputInternal.h"

// Buffered: the bytes may stay in stdout's buffer until a flush.
void WriteStandardOutput(const char* Text, int32 Count) {
  std::fwrite(Text, 1, static_cast<size_t>(Count), stdout);
}

void WriteStandardOutputNow(const char* Text, int32 Count) {
  // Buffered text goes out first, keeping order.
  std::fflush(stdout);
  // write may take fewer bytes than asked: the loop resumes after them, and stops on zero or an
  // error.
  while (Count > 0) {
    const ssize_t Written = write(1, Text, static_cast<size_t>(Count));
    if (Written <= 0) {
      return;
    }
    Text += Written;
    Count -= static_cast<int32>(Written);
  }
}
