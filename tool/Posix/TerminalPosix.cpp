// Standard error as a terminal, over isatty, the window-size ioctl and write.
#include <errno.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "../TerminalInternal.h"

bool IsErrorStreamTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

int32 GetErrorStreamColumns() {
  struct winsize Size {};
  return ioctl(STDERR_FILENO, TIOCGWINSZ, &Size) == 0 ? Size.ws_col : 0;
}

void WriteErrorStream(const char* Bytes, int32 Count) {
  while (Count > 0) {
    const ssize_t Written = write(STDERR_FILENO, Bytes, static_cast<size_t>(Count));
    if (Written < 0 && errno == EINTR) {
      continue;
    }
    // A terminal that went away takes the progress line with it; nothing to report.
    if (Written <= 0) {
      return;
    }
    Bytes += Written;
    Count -= static_cast<int32>(Written);
  }
}
