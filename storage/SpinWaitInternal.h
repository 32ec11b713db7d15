// The short spin the async reader and writer try before they sleep on an event.
#pragma once

#include <chrono>

#include "CoreTypes.h"

// The other side of a ring usually moves within one chunk's work, a few tens of microseconds,
// while a sleep and its wake-up cost about as much again on a virtual machine, once per chunk and
// per side; so a side that finds nothing to do first keeps looking for SpinTime. When that fails
// the other side is most likely not running at all (the machine is busy), and spinning would only
// take processor time from it: the next waits of that side go straight to sleep, and only every
// SkippedAfterFailure + 1-th wait tries spinning again. The spin never yields, since a yield on a
// busy machine hands the processor to another program for a whole time slice.
inline constexpr std::chrono::microseconds SpinTime{50};
inline constexpr int32 SkippedAfterFailure = 16;

// True as soon as bReady holds; false when it still does not after the spin, or at once when this
// wait does not spin. SkippedWaits belongs to the waiting side and starts at 0.
template <typename ReadyFunction>
bool SpinUntil(int32& SkippedWaits, ReadyFunction&& bReady) {
  if (SkippedWaits > 0) {
    --SkippedWaits;
    return bReady();
  }
  const std::chrono::steady_clock::time_point Deadline =
      std::chrono::steady_clock::now() + SpinTime;
  do {
    if (bReady()) {
      return true;
    }
  } while (std::chrono::steady_clock::now() < Deadline);
  if (bReady()) {
    return true;
  }
  SkippedWaits = SkippedAfterFailure;
  return false;
}
