// FCriticalSection: the runtime's mutual-exclusion lock, which its owner may take again.
#pragma once

#include <mutex>

// Re-entrant like the critical sections the runtime was first written for. Their spin count
// (4000 everywhere) has no counterpart here: the standard mutex spins as the C library sees fit.
class FCriticalSection {
 public:
  void Lock() { Mutex.lock(); }
  bool TryLock() { return Mutex.try_lock(); }
  void Unlock() { Mutex.unlock(); }

 private:
  std::recursive_mutex Mutex;
};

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
