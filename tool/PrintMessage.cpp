#include "PrintMessage.h"

#include <cstdarg>
#include <cstdio>

#include "ProgressLineInternal.h"

void PrintMessage(const char* Format, ...) {
  const FProgressMessageGuard Guard;
  va_list Args;
  va_start(Args, Format);
  std::vprintf(Format, Args);
  va_end(Args);
}
