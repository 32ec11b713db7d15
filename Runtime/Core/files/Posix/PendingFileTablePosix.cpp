// The table of pending files as a folder descriptor and a name each, removed with unlinkat(2),
// which a signal handler may call. No whole path is formed, so a file at any depth is listed.
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include "../PendingFileSlotsInternal.h"
#include "OpenFolderPosixInternal.h"
#include "SystemPathInternal.h"

namespace {

struct FPendingName {
  // The folder's own descriptor, which its owner keeps open until the slot is cleared, so that
  // a number reused by another open never sends a removal elsewhere.
  int Folder;
  char Name[NAME_MAX + 1];
};

TPendingFileSlots<FPendingName> Slots;

}  // namespace

int32 FPendingFileTable::Publish(IOpenFolder& Folder, const TCHAR* Name) {
  const FSystemName System(Name);
  const size_t Length = strlen(System.Get());
  return Slots.Publish([&](FPendingName& Record) {
    if (Length == 0 || Length > NAME_MAX) {
      return false;
    }
    Record.Folder = FPosixOpenFolder::Of(Folder);
    memcpy(Record.Name, System.Get(), Length + 1);
    return true;
  });
}

void FPendingFileTable::Clear(int32 Slot) {
  Slots.Clear(Slot);
}

void FPendingFileTable::RemoveAll() {
  Slots.ForEachPublished(
      [](const FPendingName& Record) { unlinkat(Record.Folder, Record.Name, 0); });
}
