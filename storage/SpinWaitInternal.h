// The short spin the async reader and writer try before they sleep on an event.
#pragma once

#include <atomic>
#include <chrono>

#include "CoreTypes.h"
#include "threads/WaitEvent.h"

// The other side of a ring usually moves within one chunk's work, a few tens of microseconds,
// but a write into the page cache now and then takes several times that, and a sleep and its
// wake-up cost a system call on each side and tens of microseconds on a virtual machine, once per
// chunk. So a side that finds nothing to do first keeps looking for up to SpinTime, which covers
// the slow writes too (measured on 1 GiB: half the time of a 50 microsecond spin). When even that
// fails the other side is most likely not running at all (the machine is busy), and spinning
// would only take processor time from it: the next SkippedAfterFailure waits of that side go
// straight to sleep. The spin never yields, since a yield on a busy machine hands the processor
// to another program for a whole time slice.
inline constexpr std::chrono::microseconds SpinTime{1000};
inline constexpr int32 SkippedAfterFailure = 4;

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

// A side that found nothing to do after its spin says so in bAsleep before it sleeps, and the
// other side signals the event only then: a hand-off to a side that is awake costs no system
// call. The flag and the state bReady reads are sequentially consistent on both sides, so either
// the sleeper sees the change or the other side sees the sleeper; the wait is bounded all the
// same. True when bReady held or the event was signalled.
template <typename ReadyFunction>
bool SleepUnlessReady(IWaitEvent& Event, std::atomic<bool>& bAsleep, uint32 Milliseconds,
                      ReadyFunction&& bReady) {
  bAsleep.store(true);
  const bool bWoken = bReady() || Event.WaitFor(Milliseconds);
  bAsleep.store(false);
  return bWoken;
}

// Called after the change the sleeper waits for has been stored (sequentially consistent).
inline void WakeIfAsleep(IWaitEvent& Event, const std::atomic<bool>& bAsleep) {
  if (bAsleep.load()) {
    Event.Signal();
  }
}
