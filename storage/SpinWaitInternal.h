// The short spin the async reader and writer try before they sleep on an event.
#pragma once

#include <atomic>

#include "CoreTypes.h"
#include "threads/Sleep.h"
#include "threads/WaitEvent.h"

// The other side of a ring usually moves within one chunk's work, and a sleep with its wake-up
// costs a system call on each side and tens of microseconds on a virtual machine. So a side that
// finds nothing to do first polls for SpinTurns turns of the processor's pause hint, a few tens
// of microseconds, without reading the clock: a clock read per turn is itself the cost, and it
// takes the processor from the other side and the kernel's page copies on a small machine. When
// the spin fails the other side is most likely not running at all (the machine is busy), and
// spinning would only take processor time from it: the next SkippedAfterFailure waits of that
// side go straight to sleep. The spin never yields, since a yield on a busy machine hands the
// processor to another program for a whole time slice. SpinTurns of a pause that takes 10 to
// 40 ns on current processors last about what a sleep and its wake-up cost.
inline constexpr int32 SpinTurns = 2000;
inline constexpr int32 SkippedAfterFailure = 4;

// True as soon as bReady holds; false when it still does not after the spin, or at once when this
// wait does not spin. SkippedWaits belongs to the waiting side and starts at 0.
template <typename ReadyFunction>
bool SpinUntil(int32& SkippedWaits, ReadyFunction&& bReady) {
  if (SkippedWaits > 0) {
    --SkippedWaits;
    return bReady();
  }
  for (int32 Turn = 0; Turn < SpinTurns; ++Turn) {
    if (bReady()) {
      return true;
    }
    PauseProcessor();
  }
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
