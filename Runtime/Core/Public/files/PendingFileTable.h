// FPendingFileTable: files being written that an interrupted process removes before it ends.
#pragma once

#include "CoreTypes.h"
#include "files/OpenFolder.h"

// A fixed table of files made ready for the system beforehand, so that whatever ends the run
// (see Stop) can remove them without allocating, locking or converting text. Any thread may
// publish, settle and clear; slots are handed out atomically. A name is published before the
// file is made under it, and settled once it is.
class FPendingFileTable {
 public:
  // One for each file a run may have in hand at once: a folder run's workers each have one.
  static constexpr int32 SlotCount = 256;
  // What Publish gives once a stop has begun: nothing may be made under the name.
  static constexpr int32 Stopped = -2;

  // Publishes the file Name in Folder, before the caller makes it; Folder must stay open until
  // the slot is cleared. The slot, after which the caller makes the file and then calls Settle;
  // -1 when every slot is taken or the name does not fit (such a file outlives an interruption);
  // Stopped once Stop has begun, when the caller must make nothing.
  static int32 Publish(IOpenFolder& Folder, const TCHAR* Name);
  // The file published in Slot has been made, or will not be. Negative slots are ignored.
  static void Settle(int32 Slot);
  // Frees Slot, whose file is gone or has its final name; negative slots are ignored.
  static void Clear(int32 Slot);
  // Removes every published file. Safe in a signal handler: atomic steps and the system's
  // removal call only.
  static void RemoveAll();
  // What ends a run at once calls this first: no publish succeeds from now on, files being made
  // under published names are waited for (a second at most), then every published file is
  // removed. Async-signal-safe; any thread.
  static void Stop();
};
