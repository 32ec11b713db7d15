// FThreadRegistry: the process-wide map from system thread id to running worker thread.
#pragma once

#include "CoreTypes.h"
#include "containers/HashMap.h"
#include "memory/CriticalSection.h"

class FWorkerThread;

// Every operation takes the registry's lock, so any thread may call it.
class FThreadRegistry {
 public:
  static FThreadRegistry& Get();

  // Adds Id -> Thread unless Id is already present.
  void Add(uint32 Id, FWorkerThread* Thread);
  // Removes the first live entry, in slot order, whose thread is Thread.
  void Remove(FWorkerThread* Thread);
  // The worker registered under Id, or null.
  FWorkerThread* Find(uint32 Id);
  int32 Num();

 private:
  FCriticalSection Lock;
  // Room for 256 threads inside the registry before the heap is used.
  TInlineHashMap<uint32, FWorkerThread*, 256> Threads;
};
