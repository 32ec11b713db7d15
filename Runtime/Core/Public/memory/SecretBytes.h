// Key material in memory: an owning block of bytes that is wiped before it is released, and the
// wipe itself.
#pragma once

#include "CoreTypes.h"

// Sets Size bytes at Data to zero in a way the compiler keeps even when the memory is never read
// again (a plain memset before a release may be dropped as a dead store).
void WipeBytes(void* Data, uint64 Size);

// A block whose size is fixed when it is made and never grows, so no stale copy of the bytes is
// left behind in a released block. A copy gets a block of its own; every block is wiped before it
// is released, by the destructor, an assignment or Reset.
class FSecretBytes {
 public:
  FSecretBytes() = default;
  // Count zero bytes; nothing is allocated for a count below 1.
  explicit FSecretBytes(int32 Count);
  // A copy of Count bytes at Bytes.
  FSecretBytes(const uint8* Bytes, int32 Count);
  FSecretBytes(const FSecretBytes& Other);
  // Takes the block; Other is left empty.
  FSecretBytes(FSecretBytes&& Other) noexcept;
  FSecretBytes& operator=(const FSecretBytes& Other);
  FSecretBytes& operator=(FSecretBytes&& Other) noexcept;
  ~FSecretBytes() { Reset(); }

  uint8* GetData() { return Data; }
  const uint8* GetData() const { return Data; }
  int32 Num() const { return Count; }
  bool IsEmpty() const { return Count == 0; }
  uint8& operator[](int32 Index) { return Data[Index]; }
  uint8 operator[](int32 Index) const { return Data[Index]; }

  // Wipes and releases the block, leaving no bytes.
  void Reset();

 private:
  uint8* Data = nullptr;
  int32 Count = 0;
};
