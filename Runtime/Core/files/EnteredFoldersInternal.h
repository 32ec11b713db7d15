// The folders one walk has entered, so that links leading back up cannot make it endless.
#pragma once

#include "containers/HashMap.h"
#include "files/FileLayer.h"
#include "threads/ReadWriteLock.h"

// Safe to use from several threads at once.
class FEnteredFolders {
 public:
  explicit FEnteredFolders(IPlatformFileLayer& InLayer) : Layer(InLayer) {}

  // True the first time a folder is offered, false when it was entered before. A folder whose
  // identity cannot be read is let in: listing it will fail on its own.
  bool Enter(const TCHAR* Folder) {
    FEntryIdentity Identity;
    if (!Layer.QueryEntryIdentity(Folder, Identity)) {
      return true;
    }
    FWriteScopeLock Guard(Lock);
    if (Entered.FindSlot(Identity) != -1) {
      return false;
    }
    Entered.Add(Identity, true);
    return true;
  }

 private:
  IPlatformFileLayer& Layer;
  FReadWriteLock Lock;
  THashMap<FEntryIdentity, bool, FEntryIdentityKeyFuncs> Entered;
};
