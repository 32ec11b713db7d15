// The table of pending files as system paths, removed with DeleteFileW from the console control
// handler's thread. The files are open with delete sharing, so the removal works while their
// writer still holds them; they go when the process ends and closes them.
#include <string.h>

#include "../PendingFileSlotsInternal.h"
#include "OpenFolderWindowsInternal.h"
#include "Windows/WideCall.h"
#include "Windows/WindowsHeaders.h"

namespace {

struct FPendingPath {
  // A long path (\\?\...) reaches 32767 code units.
  TCHAR Path[32768];
};

TPendingFileSlots<FPendingPath> Slots;

void RemovePath(const FPendingPath& Record) {
  DeleteFileW(AsWideCall(Record.Path));
}

}  // namespace

int32 FPendingFileTable::Publish(IOpenFolder& Folder, const TCHAR* Name) {
  // The whole path, as the Win32 calls find names through nothing else; the folder's handle keeps
  // it naming the same folder until the slot is cleared.
  const FWideString System = FWindowsOpenFolder::Of(Folder).MakeSystemPathOf(Name);
  return Slots.Publish([&](FPendingPath& Record) {
    const int32 Length = System.Length();
    if (Length == 0 || Length >= static_cast<int32>(sizeof(Record.Path) / sizeof(TCHAR))) {
      return false;
    }
    memcpy(Record.Path, System.Text(), (Length + 1) * sizeof(TCHAR));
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
  Slots.RemoveAll(RemovePath);
}

void FPendingFileTable::Stop() {
  // A file is made a few calls after its name is published: a millisecond at a time, for a
  // second at most, is ample.
  int32 Looks = 0;
  Slots.Stop(
      [&] {
        Sleep(1);
        return ++Looks < 1000;
      },
      RemovePath);
}
