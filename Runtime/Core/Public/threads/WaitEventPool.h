// FWaitEventPool: reusable events for short waits, such as a thread's start handshake.
#pragma once

#include "threads/LockFreeStack.h"
#include "threads/WaitEvent.h"

// A pooled event as handed out: every operation goes to the wrapped event, which the proxy
// does not own.
class FPooledEventProxy final : public IWaitEvent {
 public:
  explicit FPooledEventProxy(IWaitEvent* InEvent) : Event(InEvent) {}

  bool Create(bool bManualReset) override { return Event->Create(bManualReset); }
  bool HasManualReset() override { return Event->HasManualReset(); }
  void Signal() override { Event->Signal(); }
  void Clear() override { Event->Clear(); }
  bool WaitFor(uint32 Milliseconds, bool bIgnoreThreadIdleStats) override {
    return Event->WaitFor(Milliseconds, bIgnoreThreadIdleStats);
  }

  IWaitEvent* GetWrappedEvent() const { return Event; }

 private:
  IWaitEvent* Event;
};

// Idle events wait, cleared, in two lock-free lists (manual and automatic reset). Events are
// never closed; the pool only grows. Any thread may use it.
class FWaitEventPool {
 public:
  static FWaitEventPool& Get();

  // An idle event of the requested kind, made when none is idle. Give it back with
  // ReturnPooledEvent, never delete it. Null only when the system could not make an event.
  IWaitEvent* GetPooledEvent(bool bManualReset);
  // Takes back an event from GetPooledEvent, clears it and keeps it for the next caller.
  // Null is ignored.
  void ReturnPooledEvent(IWaitEvent* Event);

 private:
  TLockFreeStack<IWaitEvent> ManualResetEvents;
  TLockFreeStack<IWaitEvent> AutoResetEvents;
};
