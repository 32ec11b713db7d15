// The slots of the pending file table, the same on every system; each system's source keeps the
// paths in the form its removal call takes, and removes them.
#pragma once

#include <atomic>

#include "CoreTypes.h"
#include "files/PendingFileTable.h"

// Paths of CharType with their zero, PathSize characters at most. Slots are handed out and read
// with atomics only, so that a signal handler (or its like elsewhere) may walk them.
template <typename CharType, int32 PathSize>
class TPendingFileSlots {
 public:
  // The slot Path (Length characters) went into; -1 when it is empty, does not fit or every slot
  // is taken.
  int32 Publish(const CharType* Path, int32 Length) {
    if (Length <= 0 || Length >= PathSize) {
      return -1;
    }
    for (int32 Index = 0; Index < FPendingFileTable::SlotCount; ++Index) {
      int32 Expected = Free;
      if (Slots[Index].State.compare_exchange_strong(Expected, Filling)) {
        for (int32 Char = 0; Char < Length; ++Char) {
          Slots[Index].Path[Char] = Path[Char];
        }
        Slots[Index].Path[Length] = 0;
        Slots[Index].State.store(Published, std::memory_order_release);
        return Index;
      }
    }
    return -1;
  }

  // -1 is ignored.
  void Clear(int32 Slot) {
    if (Slot >= 0 && Slot < FPendingFileTable::SlotCount) {
      Slots[Slot].State.store(Free, std::memory_order_release);
    }
  }

  // Calls Remove(path) for each published slot; atomic loads only.
  template <typename RemoveFunction>
  void ForEachPublished(RemoveFunction&& Remove) {
    for (FSlot& Slot : Slots) {
      if (Slot.State.load(std::memory_order_acquire) == Published) {
        Remove(static_cast<const CharType*>(Slot.Path));
      }
    }
  }

 private:
  enum ESlotState : int32 { Free, Filling, Published };

  struct FSlot {
    std::atomic<int32> State{Free};
    CharType Path[PathSize];
  };

  static_assert(std::atomic<int32>::is_always_lock_free, "a signal handler reads the slot states");

  FSlot Slots[FPendingFileTable::SlotCount];
};
