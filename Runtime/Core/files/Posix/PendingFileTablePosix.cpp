// The table of pending files as byte paths, removed with unlink(2), which a signal handler may
// call.
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

#include "SystemPathInternal.h"
#include "files/PendingFileTable.h"

namespace {

enum ESlotState : int32 { Free, Filling, Published };

struct FSlot {
  std::atomic<int32> State{Free};
  char Path[PATH_MAX];
};

static_assert(std::atomic<int32>::is_always_lock_free, "a signal handler reads the slot states");

FSlot Slots[FPendingFileTable::SlotCount];

}  // namespace

int32 FPendingFileTable::Publish(const TCHAR* Path) {
  const FSystemPath System(Path, false);
  const size_t Length = strlen(System.Get());
  if (Length == 0 || Length >= sizeof(FSlot::Path)) {
    return -1;
  }
  for (int32 Index = 0; Index < SlotCount; ++Index) {
    int32 Expected = Free;
    if (Slots[Index].State.compare_exchange_strong(Expected, Filling)) {
      memcpy(Slots[Index].Path, System.Get(), Length + 1);
      Slots[Index].State.store(Published, std::memory_order_release);
      return Index;
    }
  }
  return -1;
}

void FPendingFileTable::Clear(int32 Slot) {
  if (Slot >= 0 && Slot < SlotCount) {
    Slots[Slot].State.store(Free, std::memory_order_release);
  }
}

void FPendingFileTable::RemoveAll() {
  for (FSlot& Slot : Slots) {
    if (Slot.State.load(std::memory_order_acquire) == Published) {
      unlink(Slot.Path);
    }
  }
}
