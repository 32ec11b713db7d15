// The process-wide request to exit, raised for example when a worker thread crashes.
#pragma once

#include <atomic>

// False at start; set by RequestExit and never cleared by the runtime.
extern std::atomic<bool> ExitRequested;

// Sets ExitRequested. It stops no thread by itself: owners poll the flag and act on it.
// Forced marks a request made on the way out of a failure.
void RequestExit(bool bForced);
