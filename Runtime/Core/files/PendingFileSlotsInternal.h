// The slots of the pending file table, the same on every system; each system's source keeps in
// them what its removal call takes, and removes them.
#pragma once

#include <atomic>

#include "CoreTypes.h"
#include "files/PendingFileTable.h"

// Records of RecordType, handed out and read with atomics only, so that a signal handler (or its
// like elsewhere) may walk them.
template <typename RecordType>
class TPendingFileSlots {
 public:
  // Takes a free slot and has Fill(record) write it; the slot, or -1 when Fill refused (what was
  // to be recorded does not fit) or every slot is taken.
  template <typename FillFunction>
  int32 Publish(FillFunction&& Fill) {
    for (int32 Index = 0; Index < FPendingFileTable::SlotCount; ++Index) {
      int32 Expected = Free;
      if (Slots[Index].State.compare_exchange_strong(Expected, Filling)) {
        if (!Fill(Slots[Index].Record)) {
          Slots[Index].State.store(Free, std::memory_order_release);
          return -1;
        }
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

  // Calls Remove(record) for each published slot; atomic loads only.
  template <typename RemoveFunction>
  void ForEachPublished(RemoveFunction&& Remove) {
    for (FSlot& Slot : Slots) {
      if (Slot.State.load(std::memory_order_acquire) == Published) {
        Remove(static_cast<const RecordType&>(Slot.Record));
      }
    }
  }

 private:
  enum ESlotState : int32 { Free, Filling, Published };

  struct FSlot {
    std::atomic<int32> State{Free};
    RecordType Record;
  };

  static_assert(std::atomic<int32>::is_always_lock_free, "a signal handler reads the slot states");

  FSlot Slots[FPendingFileTable::SlotCount];
};
