// The table of pending files as byte paths, removed with unlink(2), which a signal handler may
// call.
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include "../PendingFileSlotsInternal.h"
#include "SystemPathInternal.h"

namespace {

TPendingFileSlots<char, PATH_MAX> Slots;

}  // namespace

int32 FPendingFileTable::Publish(const TCHAR* Path) {
  const FSystemPath System(Path, false);
  const size_t Length = strlen(System.Get());
  return Slots.Publish(System.Get(), Length < PATH_MAX ? static_cast<int32>(Length) : PATH_MAX);
}

void FPendingFileTable::Clear(int32 Slot) {
  Slots.Clear(Slot);
}

void FPendingFileTable::RemoveAll() {
  Slots.ForEachPublished([](const char* Path) { unlink(Path); });
}
