// FPendingFileTable: files being written that an interrupted process removes before it ends.
#pragma once

#include "CoreTypes.h"
#include "files/OpenFolder.h"

// A fixed table of files made ready for the system beforehand, so that a signal handler (or its
// like elsewhere) can remove them without allocating, locking or converting text. Any thread may
// publish and clear; slots are handed out atomically.
class FPendingFileTable {
 public:
  // One for each file a run may have in hand at once: a folder run's workers each have one.
  static constexpr int32 SlotCount = 256;

  // Publishes the file Name in Folder in a free slot; Folder must stay open until the slot is
  // cleared. The slot, or -1 when every slot is taken or the name does not fit; such a file
  // outlives an interruption.
  static int32 Publish(IOpenFolder& Folder, const TCHAR* Name);
  // Frees Slot; -1 is ignored.
  static void Clear(int32 Slot);
  // Removes every published file. Safe in a signal handler: atomic loads and the system's removal
  // call only.
  static void RemoveAll();
};
