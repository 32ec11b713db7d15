/*
 * Checks IWaitEvent objects made by CreateWaitEvent. Each starts clear. After one Signal, a
 * manual-reset event satisfies repeated zero-time waits, while an automatic one is consumed by the
 * first. Clear cancels a pending Signal.
 */
#include "threads/WaitEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

TEST(WaitEventTest, ResetModes) {
  struct FCase {
    bool bManualReset;
    bool bSecondWait;
  };
  // A manual-reset event stays signalled for every waiter; an automatic one serves one wait.
  const FCase Cases[] = {{true, true}, {false, false}};
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.bManualReset ? "manual" : "automatic");
    std::unique_ptr<IWaitEvent> Event(CreateWaitEvent(C.bManualReset));
    ASSERT_NE(Event, nullptr);
    EXPECT_EQ(Event->HasManualReset(), C.bManualReset);
    EXPECT_FALSE(Event->WaitFor(0)) << "created clear";
    Event->Signal();
    EXPECT_TRUE(Event->WaitFor(0));
    EXPECT_EQ(Event->WaitFor(0), C.bSecondWait);
    Event->Signal();
    Event->Clear();
    EXPECT_FALSE(Event->WaitFor(1)) << "a timed wait on a cleared event times out";
  }
}

TEST(WaitEventTest, SignalFromAnotherThreadEndsAnUnlimitedWait) {
  std::unique_ptr<IWaitEvent> Event(CreateWaitEvent(false));
  // The signal may land before or after WaitFor starts, and either order must end the wait with
  // true.
  std::thread Signaller([&] { Event->Signal(); });
  EXPECT_TRUE(Event->WaitFor(IWaitEvent::WaitForever));
  Signaller.join();
}
