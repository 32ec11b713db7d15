// The system event on Windows: an event object, whose reset modes are the runtime's own.
#include "../ThreadPlatformInternal.h"
#include "Windows/ScopedHandle.h"
#include "threads/WaitEvent.h"

namespace {

class FSystemWaitEvent final : public IWaitEvent {
 public:
  // The event starts unsignalled; when CreateEventW fails the handle is invalid and Create returns
  // false.
  bool Create(bool bInManualReset) override {
    bManualReset = bInManualReset;
    Event = FScopedHandle(CreateEventW(nullptr, bManualReset ? TRUE : FALSE, FALSE, nullptr));
    return Event.IsValid();
  }

  bool HasManualReset() override { return bManualReset; }

  void Signal() override { SetEvent(Event.Get()); }

  void Clear() override { ResetEvent(Event.Get()); }

  bool WaitFor(uint32 Milliseconds, bool bIgnoreThreadIdleStats) override {
    static_assert(IWaitEvent::WaitForever == INFINITE,
                  "the runtime's endless wait is the system's");
    // True only when the event was signalled; a timeout or a failed wait gives false. A successful
    // wait on an auto-reset event also resets it.
    return WaitForSingleObject(Event.Get(), Milliseconds) == WAIT_OBJECT_0;
  }

 private:
  FScopedHandle Event;
  bool bManualReset = false;
};

}  // namespace

IWaitEvent* NewSystemWaitEvent() {
  return new FSystemWaitEvent();
}
