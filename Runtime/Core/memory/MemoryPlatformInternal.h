// What the memory area needs from the operating system; one implementation per platform.
// None of these allocate through an allocator of this system.
#pragma once

#include "CoreTypes.h"

// Reserves and commits Size bytes, readable and writable, aligned to the page size; null on
// failure.
void* ReservePoolMemory(uint64 Size);
void ReleasePoolMemory(void* Base, uint64 Size);

// Never 0, which stands for "no thread".
uint32 GetCallingThreadId();

[[noreturn]] void SleepForever();

// The debugger output of the platform (standard error here).
void WriteDebugOutput(const char* Text);

// Puts the C runtime heap into its low-fragmentation mode, where there is one.
void SwitchHeapToLowFragmentation();

// Each figure is 0 when the system would not tell.
void ReadSystemMemoryFigures(uint64& TotalPhysical, uint64& TotalVirtual, uint64& PageSize,
                             uint64& AllocationGranularity);

#if QUARNEL_PLATFORM_LINUX
// The "MemTotal:" figure of a /proc/meminfo text in bytes; 0 when it is missing or malformed.
uint64 ParseMemTotalBytes(const char* Text);
#endif
