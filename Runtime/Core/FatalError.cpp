// Fatal errors format on the stack and go straight to the C stream, so that a report made while
// the allocator itself is failing cannot recurse into it.
#include "FatalError.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<FFatalPathHook> Hook{nullptr};
std::atomic<bool> bHookRun{false};

}  // namespace

void SetFatalPathHook(FFatalPathHook NewHook) {
  Hook.store(NewHook);
}

void RunFatalPathHook() {
  const FFatalPathHook Run = Hook.load();
  if (Run != nullptr && !bHookRun.exchange(true)) {
    Run();
  }
}

void ReportFatalError(const char* FileText, int32 Line, const char* Format, ...) {
  char Message[2048];
  va_list Args;
  va_start(Args, Format);
  std::vsnprintf(Message, sizeof(Message), Format, Args);
  va_end(Args);
  std::fflush(stdout);
  std::fprintf(stderr, "%s [File:%s] [Line: %i] \n%s\n", "FatalError", FileText, Line, Message);
  std::fflush(stderr);
  RunFatalPathHook();
  std::_Exit(EXIT_FAILURE);
}
