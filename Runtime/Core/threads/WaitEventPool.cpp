// Handing out and taking back pooled events.
#include "threads/WaitEventPool.h"

FWaitEventPool& FWaitEventPool::Get() {
  static FWaitEventPool Pool;
  return Pool;
}

IWaitEvent* FWaitEventPool::GetPooledEvent(bool bManualReset) {
  // Each reset mode has its own idle stack, so an event taken from it already has the mode asked
  // for.
  TLockFreeStack<IWaitEvent>& Idle = bManualReset ? ManualResetEvents : AutoResetEvents;
  IWaitEvent* Event = Idle.Pop();
  if (Event == nullptr) {
    Event = CreateWaitEvent(bManualReset);
    if (Event == nullptr) {
      return nullptr;
    }
  }
  // Callers always get a fresh proxy around the event, never the pooled event itself.
  return new FPooledEventProxy(Event);
}

void FWaitEventPool::ReturnPooledEvent(IWaitEvent* Event) {
  if (Event == nullptr) {
    return;
  }
  // Event must have come from GetPooledEvent; the cast assumes it is a proxy.
  auto* Proxy = static_cast<FPooledEventProxy*>(Event);
  TLockFreeStack<IWaitEvent>& Idle = Proxy->HasManualReset() ? ManualResetEvents : AutoResetEvents;
  IWaitEvent* Wrapped = Proxy->GetWrappedEvent();
  delete Proxy;
  // Cleared before it goes back, so the next taker starts unsignalled.
  Wrapped->Clear();
  Idle.Push(Wrapped);
}
