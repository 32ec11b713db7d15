// The folders one walk has entered, so that links leading back up cannot make it endless.
#pragma once

#include "containers/HashMap.h"
#include "files/FileLayer.h"
#include "threads/ReadWriteLock.h"

struct FEntryIdentityKeyFuncs {
  static uint32 GetHash(const FEntryIdentity& Key) {
    const uint64 Mixed = Key.Node * 0x9E3779B97F4A7C15ull ^ Key.Device;
    return static_cast<uint32>(Mixed ^ (Mixed >> 32));
  }
  static bool Matches(const FEntryIdentity& A, const FEntryIdentity& B) {
    return A.Device == B.Device && A.Node == B.Node;
  }
};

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
