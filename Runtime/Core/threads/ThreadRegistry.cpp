// The process-wide registry of running worker threads.
#include "threads/ThreadRegistry.h"

// Constructed on the first call; every later call gets the same registry.
FThreadRegistry& FThreadRegistry::Get() {
  static FThreadRegistry Registry;
  return Registry;
}

void FThreadRegistry::Add(uint32 Id, FWorkerThread* Thread) {
  FScopeLock Guard(Lock);
  // A second Add for an id already present keeps the first thread and ignores this one.
  if (!Threads.Contains(Id)) {
    Threads.Add(Id, Thread);
  }
}

void FThreadRegistry::Remove(FWorkerThread* Thread) {
  FScopeLock Guard(Lock);
  // Searched by thread pointer, not by id, so the scan is linear and stops at the first match.
  for (auto It = Threads.begin(); It != Threads.end(); ++It) {
    if (It->Value == Thread) {
      Threads.RemoveSlot(It.GetSlot());
      return;
    }
  }
}

FWorkerThread* FThreadRegistry::Find(uint32 Id) {
  FScopeLock Guard(Lock);
  FWorkerThread** Thread = Threads.Find(Id);
  return Thread != nullptr ? *Thread : nullptr;
}

// The count is taken under the lock but may be out of date once it is returned.
int32 FThreadRegistry::Num() {
  FScopeLock Guard(Lock);
  return Threads.Num();
}
