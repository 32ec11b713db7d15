// The table of pending files as a folder descriptor and a name each, removed with unlinkat(2),
// which a signal handler may call. No whole path is formed, so a file at any depth is listed.
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <time.h>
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

void RemoveName(const FPendingName& Record) {
  unlinkat(Record.Folder, Record.Name, 0);
}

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

void FPendingFileTable::Settle(int32 Slot) {
  Slots.Settle(Slot);
}

void FPendingFileTable::Clear(int32 Slot) {
  Slots.Clear(Slot);
}

void FPendingFileTable::RemoveAll() {
  Slots.RemoveAll(RemoveName);
}

void FPendingFileTable::Stop() {
  // A file is made a few system calls after its name is published: a millisecond at a time, for
  // a second at most, is ample.
  int32 Looks = 0;
  Slots.Stop(
      [&] {
        const timespec Pause{0, 1000000};
        nanosleep(&Pause, nullptr);
        return ++Looks < 1000;
      },
      RemoveName);
}
