// FCustomVersionTable: the per-archive list of format versions registered under 128-bit keys.
#pragma once

#include "CoreTypes.h"
#include "containers/Array.h"

struct FCustomVersionKey {
  uint32 Parts[4] = {0, 0, 0, 0};

  friend bool operator==(const FCustomVersionKey& A, const FCustomVersionKey& B) {
    return A.Parts[0] == B.Parts[0] && A.Parts[1] == B.Parts[1] && A.Parts[2] == B.Parts[2] &&
           A.Parts[3] == B.Parts[3];
  }
};

struct FCustomVersion {
  FCustomVersionKey Key;
  int32 Version = 0;
};

// At most one version per key, in the order the keys were first set.
class FCustomVersionTable {
 public:
  int32 Num() const { return Versions.Num(); }
  const FCustomVersion& operator[](int32 Index) const { return Versions[Index]; }

  // The entry under Key, or null.
  const FCustomVersion* Find(const FCustomVersionKey& Key) const;

  // Adds the key or replaces its version.
  void SetVersion(const FCustomVersionKey& Key, int32 Version);

  void Empty() { Versions.Empty(); }

 private:
  TArray<FCustomVersion> Versions;
};
