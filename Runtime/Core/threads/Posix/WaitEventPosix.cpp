// The system event on POSIX: a flag guarded by a mutex, with a condition variable to wait on.
#include "../ThreadPlatformInternal.h"
#include "threads/WaitEvent.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

class FSystemWaitEvent final : public IWaitEvent {
 public:
  bool Create(bool bInManualReset) override {
    std::lock_guard<std::mutex> Guard(Mutex);
    bManualReset = bInManualReset;
    bSignalled = false;
    return true;
  }

  bool HasManualReset() override {
    std::lock_guard<std::mutex> Guard(Mutex);
    return bManualReset;
  }

  void Signal() override {
    std::lock_guard<std::mutex> Guard(Mutex);
    bSignalled = true;
    // An automatic-reset event releases one waiter; waking more would only send them back.
    if (bManualReset) {
      Condition.notify_all();
    } else {
      Condition.notify_one();
    }
  }

  void Clear() override {
    std::lock_guard<std::mutex> Guard(Mutex);
    bSignalled = false;
  }

  bool WaitFor(uint32 Milliseconds, bool bIgnoreThreadIdleStats) override {
    std::unique_lock<std::mutex> Guard(Mutex);
    if (Milliseconds == WaitForever) {
      Condition.wait(Guard, [this] { return bSignalled; });
    } else {
      Condition.wait_for(Guard, std::chrono::milliseconds(Milliseconds),
                         [this] { return bSignalled; });
    }
    const bool bWasSignalled = bSignalled;
    if (bWasSignalled && !bManualReset) {
      bSignalled = false;
    }
    return bWasSignalled;
  }

 private:
  std::mutex Mutex;
  std::condition_variable Condition;
  bool bManualReset = false;
  bool bSignalled = false;
};

}  // namespace

IWaitEvent* NewSystemWaitEvent() {
  return new FSystemWaitEvent();
}
