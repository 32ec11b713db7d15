// Sleeping in whole milliseconds, yielding below one.
#include "threads/Sleep.h"

#include <chrono>
#include <thread>

uint32 SleepMillisecondsFor(float Seconds) {
  const float Milliseconds = Seconds * 1000.0f;
  // Converting a negative, NaN or too large float to an unsigned integer is undefined, and a
  // wrapped negative duration would sleep for weeks.
  if (!(Milliseconds >= 1.0f)) {
    return 0;
  }
  if (Milliseconds >= 4294967040.0f) {
    return 0xFFFFFFFEu;
  }
  return static_cast<uint32>(Milliseconds);
}

void SleepSeconds(float Seconds) {
  const uint32 Milliseconds = SleepMillisecondsFor(Seconds);
  if (Milliseconds == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
  }
}
