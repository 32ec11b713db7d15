// Events of the system, made and set up in one step.
#include "threads/WaitEvent.h"

#include "ThreadPlatformInternal.h"

IWaitEvent* CreateWaitEvent(bool bManualReset) {
  IWaitEvent* Event = NewSystemWaitEvent();
  if (!Event->Create(bManualReset)) {
    delete Event;
    return nullptr;
  }
  return Event;
}
