// The slots of the pending file table and the steps of a stop, the same on every system; each
// system's source keeps in them what its removal call takes, and removes them.
//
// Who does what, and who owns a slot in each state:
//
//   step      by                     what
//   publish   a file's owner         counts itself in flight; unless stopping, claims a Free
//                                    slot (Filling), writes the record, makes it Published
//   make      the owner              creates the file under the name, then settles: no longer
//                                    in flight
//   clear     the owner              Published to Free; waits for a slot a stop is Removing,
//                                    frees one it has Removed
//   stop 1    the stopper            sets the stop flag: every later publish gives Stopped and
//                                    makes nothing
//   stop 2    the stopper            waits, up to a bound, until no owner is in flight (between
//                                    publish and settle)
//   stop 3    the stopper            claims each Published slot (Removing), removes its file,
//                                    marks it Removed
//   stop 4    the stopper's caller   ends the process as it was asked
//
//   state                owned by
//   Free                 nobody: the next publish claims it
//   Filling, Published   the owner, which alone writes the record and may clear it
//   Removing             the stopper; the owner waits before it closes the record's folder
//   Removed              the owner again, which frees it
//
// The flag and the count of owners in flight are sequentially consistent, so that an owner either
// sees the stop and makes nothing, or is counted before the stopper looks.
#pragma once

#include <atomic>

#include "CoreTypes.h"
#include "files/PendingFileTable.h"

// Records of RecordType, handed out and read with atomics only, so that a signal handler, or a
// thread that must not wait on a lock, may walk them.
template <typename RecordType>
class TPendingFileSlots {
 public:
  // Counts the caller in flight, takes a free slot and has Fill(record) write it; the slot, -1
  // when Fill refused (what was to be recorded does not fit) or every slot is taken, and
  // FPendingFileTable::Stopped once stopping. Only a slot from 0 up leaves the caller in flight.
  template <typename FillFunction>
  int32 Publish(FillFunction&& Fill) {
    InFlight.fetch_add(1);
    if (bStopping.load()) {
      InFlight.fetch_sub(1);
      return FPendingFileTable::Stopped;
    }
    for (int32 Index = 0; Index < FPendingFileTable::SlotCount; ++Index) {
      int32 Expected = Free;
      if (Slots[Index].State.compare_exchange_strong(Expected, Filling)) {
        if (!Fill(Slots[Index].Record)) {
          Slots[Index].State.store(Free, std::memory_order_release);
          break;
        }
        Slots[Index].State.store(Published, std::memory_order_release);
        return Index;
      }
    }
    InFlight.fetch_sub(1);
    return -1;
  }

  // The caller of a successful Publish has made its file, or given up on it.
  void Settle(int32 Slot) {
    if (Slot >= 0 && Slot < FPendingFileTable::SlotCount) {
      InFlight.fetch_sub(1);
    }
  }

  // -1 is ignored.
  void Clear(int32 Slot) {
    if (Slot < 0 || Slot >= FPendingFileTable::SlotCount) {
      return;
    }
    std::atomic<int32>& State = Slots[Slot].State;
    for (;;) {
      int32 Expected = Published;
      if (State.compare_exchange_strong(Expected, Free) || Expected == Free) {
        return;
      }
      if (Expected == Removed) {
        State.store(Free, std::memory_order_release);
        return;
      }
      // Removing: the stopper reads the record and its folder; the process ends right after.
    }
  }

  // Stops: no publish succeeds from now on; waits while owners are in flight, calling Wait()
  // between looks until it returns false; then removes every published file.
  template <typename WaitFunction, typename RemoveFunction>
  void Stop(WaitFunction&& Wait, RemoveFunction&& Remove) {
    bStopping.store(true);
    while (InFlight.load() > 0 && Wait()) {
    }
    RemoveAll(Remove);
  }

  // Calls Remove(record) for each published slot, which it claims first; atomic steps only.
  template <typename RemoveFunction>
  void RemoveAll(RemoveFunction&& Remove) {
    for (FSlot& Slot : Slots) {
      int32 Expected = Published;
      if (Slot.State.compare_exchange_strong(Expected, Removing)) {
        Remove(static_cast<const RecordType&>(Slot.Record));
        Slot.State.store(Removed, std::memory_order_release);
      }
    }
  }

 private:
  enum ESlotState : int32 { Free, Filling, Published, Removing, Removed };

  struct FSlot {
    std::atomic<int32> State{Free};
    RecordType Record;
  };

  static_assert(std::atomic<int32>::is_always_lock_free, "a signal handler reads the slot states");
  static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets the stop flag");

  FSlot Slots[FPendingFileTable::SlotCount];
  std::atomic<bool> bStopping{false};
  std::atomic<int32> InFlight{0};
};
