// The table of pending files as system paths, removed with DeleteFileW from the console control
// handler's thread. The files are open with delete sharing, so the removal works while their
// writer still holds them; they go when the process ends and closes them.
#include "../PendingFileSlotsInternal.h"
#include "Windows/WideCall.h"
#include "Windows/WindowsHeaders.h"
#include "files/PhysicalFileLayer.h"

namespace {

// A long path (\\?\...) reaches 32767 code units.
TPendingFileSlots<TCHAR, 32768> Slots;

}  // namespace

int32 FPendingFileTable::Publish(const TCHAR* Path) {
  const FWideString System = FPhysicalFileLayer::MakeSystemPath(Path, false);
  return Slots.Publish(System.Text(), System.Length());
}

void FPendingFileTable::Clear(int32 Slot) {
  Slots.Clear(Slot);
}

void FPendingFileTable::RemoveAll() {
  Slots.ForEachPublished([](const TCHAR* Path) { DeleteFileW(AsWideCall(Path)); });
}
