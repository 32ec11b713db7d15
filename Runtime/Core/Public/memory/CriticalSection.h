// FCriticalSection: the runtime's mutual-exclusion lock, which its owner may take again. It lives
// in the lowest area, memory, because the allocator locks with it before any other area exists.
#pragma once

#include "CoreTypes.h"

#if QUARNEL_PLATFORM_WINDOWS

// The system's critical section, set up with a spin count of 4000 (memory/Windows).
class FCriticalSection {
 public:
  FCriticalSection();
  ~FCriticalSection();
  FCriticalSection(const FCriticalSection&) = delete;
  FCriticalSection& operator=(const FCriticalSection&) = delete;

  void Lock();
  bool TryLock();
  void Unlock();

 private:
  // A CRITICAL_SECTION, as bytes: no system header reaches a public one.
  alignas(8) uint8 Storage[40];
};

#else

#include <mutex>

// Re-entrant, as a Windows critical section is. The spin count of 4000 that the runtime's locks
// are made with has no counterpart here: the standard mutex spins as the C library sees fit.
class FCriticalSection {
 public:
  void Lock() { Mutex.lock(); }
  bool TryLock() { return Mutex.try_lock(); }
  void Unlock() { Mutex.unlock(); }

 private:
  std::recursive_mutex Mutex;
};

#endif

// Holds a critical section for the life of the scope.
class FScopeLock {
 public:
  explicit FScopeLock(FCriticalSection& InSection) : Section(InSection) { Section.Lock(); }
  ~FScopeLock() { Section.Unlock(); }
  FScopeLock(const FScopeLock&) = delete;
  FScopeLock& operator=(const FScopeLock&) = delete;

 private:
  FCriticalSection& Section;
};
