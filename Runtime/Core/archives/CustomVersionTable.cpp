// The custom-version table: a short list searched in order.
#include "archives/CustomVersionTable.h"

// Scans in order and returns the first entry whose key matches, or null when none does.
const FCustomVersion* FCustomVersionTable::Find(const FCustomVersionKey& Key) const {
  for (const FCustomVersion& Entry : Versions) {
    if (Entry.Key == Key) {
      return &Entry;
    }
  }
  return nullptr;
}

// An existing key has its version overwritten in place. Only an unknown key is appended, so keys
// stay unique as long as entries are added here.
void FCustomVersionTable::SetVersion(const FCustomVersionKey& Key, int32 Version) {
  for (FCustomVersion& Entry : Versions) {
    if (Entry.Key == Key) {
      Entry.Version = Version;
      return;
    }
  }
  Versions.Add(FCustomVersion{Key, Version});
}
