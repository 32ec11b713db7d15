// Sleeping and yielding the current thread.
#pragma once

#include "CoreTypes.h"

// Sleeps SleepMillisecondsFor(Seconds) milliseconds; when that is 0, gives up the rest of the
// time slice instead, so polling loops below 1 ms spin cheaply.
void SleepSeconds(float Seconds);

// Seconds x 1000 in single precision, truncated toward zero: 0.01 -> 10, 0.0009 -> 0,
// 1.5 -> 1500. Negative and NaN durations give 0; huge ones stop just short of 49.7 days.
uint32 SleepMillisecondsFor(float Seconds);
