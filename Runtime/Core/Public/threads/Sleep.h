// Sleeping and yielding the current thread, and the hint a spinning thread gives the processor.
#pragma once

#include "CoreTypes.h"
#include "PlatformSetup.h"

// Sleeps SleepMillisecondsFor(Seconds) milliseconds; when that is 0, gives up the rest of the
// time slice instead, so polling loops below 1 ms spin cheaply.
void SleepSeconds(float Seconds);

// Seconds x 1000 in single precision, truncated toward zero: 0.01 -> 10, 0.0009 -> 0,
// 1.5 -> 1500. Negative and NaN durations give 0; huge ones stop just short of 49.7 days.
uint32 SleepMillisecondsFor(float Seconds);

// One turn of a spin-wait: tells the processor that this thread only polls, so it draws less
// power and, on a virtual machine, lets the hypervisor run another processor instead. Takes some
// tens of nanoseconds; never enters the system.
inline void PauseProcessor() {
#if QUARNEL_CPU_X86
  __builtin_ia32_pause();
#elif QUARNEL_CPU_ARM
  __asm__ __volatile__("yield" ::: "memory");
#else
  __asm__ __volatile__("" ::: "memory");
#endif
}
