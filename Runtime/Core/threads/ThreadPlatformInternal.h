// What worker threads need from the platform: system threads, their attributes, and the guard
// that turns a fault inside a work into a report.
#pragma once

#include "CoreTypes.h"
#include "strings/WideString.h"

// A started system thread, defined by the platform source.
struct FThreadHandle;

// Starts a thread running Entry(Argument) on a stack of StackSize bytes. Null when the system
// refused.
FThreadHandle* CreatePlatformThread(uint64 StackSize, void (*Entry)(void*), void* Argument);
// Waits for the thread to end; later calls return at once. Any thread may call it.
void JoinPlatformThread(FThreadHandle* Handle);
// Releases the handle; a thread that still runs goes on by itself.
void ClosePlatformThread(FThreadHandle* Handle);
// Stops the thread wherever it is until ResumePlatformThread; returns once it has stopped.
void SuspendPlatformThread(FThreadHandle* Handle);
void ResumePlatformThread(FThreadHandle* Handle);

uint32 GetCurrentPlatformThreadId();
// All-ones masks are never passed. A mask naming no usable processor is ignored.
void SetCurrentThreadAffinity(uint64 AffinityMask);
// Gives the system as much of the name as it keeps; the full name stays with the caller.
void SetCurrentThreadName(const FWideString& Name);
// Applies a Windows thread priority (-2 .. 2) to the thread with the given id as the nearest
// priority the process may set; a refusal is not an error.
void SetPlatformThreadPriority(uint32 ThreadId, int32 WindowsPriority);

// The calling thread's slot for its worker thread object: null until set.
void* GetCurrentWorkerSlot();
void SetCurrentWorkerSlot(void* Worker);

// A system event that has not been set up yet (IWaitEvent::Create comes next).
class IWaitEvent;
IWaitEvent* NewSystemWaitEvent();

// Runs Body(Argument) on the calling thread with faults caught. Returns true when Body
// returned; after a fault returns false once OnFault(Argument) has run. A fault inside OnFault
// ends the process at once with exit code 777004.
bool RunFaultGuarded(void (*Body)(void*), void (*OnFault)(void*), void* Argument);
