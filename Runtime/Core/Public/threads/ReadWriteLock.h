// FReadWriteLock: many readers or one writer.
#pragma once

#include <shared_mutex>

// Unlike FCriticalSection this lock is not re-entrant. A thread that holds it in either mode must
// not take it again, and a read lock cannot be raised to a write lock.
class FReadWriteLock {
 public:
  void ReadLock() { Mutex.lock_shared(); }
  void ReadUnlock() { Mutex.unlock_shared(); }
  void WriteLock() { Mutex.lock(); }
  void WriteUnlock() { Mutex.unlock(); }

 private:
  std::shared_mutex Mutex;
};

// Holds the shared side for the life of the scope, so scopes on several threads may overlap.
// FWriteScopeLock below holds the exclusive side instead.
class FReadScopeLock {
 public:
  explicit FReadScopeLock(FReadWriteLock& InLock) : Lock(InLock) { Lock.ReadLock(); }
  ~FReadScopeLock() { Lock.ReadUnlock(); }
  FReadScopeLock(const FReadScopeLock&) = delete;
  FReadScopeLock& operator=(const FReadScopeLock&) = delete;

 private:
  FReadWriteLock& Lock;
};

class FWriteScopeLock {
 public:
  explicit FWriteScopeLock(FReadWriteLock& InLock) : Lock(InLock) { Lock.WriteLock(); }
  ~FWriteScopeLock() { Lock.WriteUnlock(); }
  FWriteScopeLock(const FWriteScopeLock&) = delete;
  FWriteScopeLock& operator=(const FWriteScopeLock&) = delete;

 private:
  FReadWriteLock& Lock;
};
