#include "PrintMessage.h"

#include <cstdarg>
#include <cstdio>

void PrintMessage(const char* Format, ...) {
  va_list Args;
  va_start(Args, Format);
  std::vprintf(Format, Args);
  va_end(Args);
}
