// The short spin the async reader and writer try before they sleep on an event.
#pragma once

#include <chrono>
#include <thread>

// How long a side that finds nothing to do keeps looking before it sleeps. The other side usually
// moves within one chunk's work, a few tens of microseconds, while a sleep and its wake-up cost
// about as much again on a busy or virtual machine, once per chunk and per side. Yielding while
// spinning lets the other side run when both share one processor.
inline constexpr std::chrono::microseconds SpinTime(100);

// True as soon as bReady holds, false when it still does not after SpinTime.
template <typename ReadyFunction>
bool SpinUntil(ReadyFunction&& bReady) {
  const std::chrono::steady_clock::time_point Deadline =
      std::chrono::steady_clock::now() + SpinTime;
  do {
    if (bReady()) {
      return true;
    }
    std::this_thread::yield();
  } while (std::chrono::steady_clock::now() < Deadline);
  return bReady();
}
