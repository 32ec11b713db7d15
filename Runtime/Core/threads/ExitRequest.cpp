// The process-wide exit request.
#include "threads/ExitRequest.h"

std::atomic<bool> ExitRequested{false};

// No exit listeners and no process log exist in this runtime, so forced and unforced requests
// do the same.
void RequestExit(bool bForced) {
  ExitRequested.store(true);
}
