// IWaitEvent: an event one thread signals and another waits for.
#pragma once

#include "CoreTypes.h"

// A manual-reset event stays signalled until Clear; an automatic-reset event is cleared by the
// one wait it ends. Short-lived events should come from FWaitEventPool instead.
class IWaitEvent {
 public:
  static constexpr uint32 WaitForever = 0xFFFFFFFFu;

  // Sets the event up, initially clear. False when the system refused.
  virtual bool Create(bool bManualReset) = 0;
  virtual bool HasManualReset() = 0;
  virtual void Signal() = 0;
  virtual void Clear() = 0;
  // Waits at most Milliseconds (WaitForever: without limit). True only when the event was
  // signalled. bIgnoreThreadIdleStats only keeps the wait out of idle-time accounting.
  virtual bool WaitFor(uint32 Milliseconds = WaitForever, bool bIgnoreThreadIdleStats = false) = 0;
  virtual ~IWaitEvent() = default;
};

// A new system event with the given reset mode, or null when it could not be created. The
// caller owns it.
IWaitEvent* CreateWaitEvent(bool bManualReset);
