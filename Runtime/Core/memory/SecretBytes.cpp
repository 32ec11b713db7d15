// Wiping key material, and the block that wipes itself.
#include "memory/SecretBytes.h"

#include <cstring>
#include <utility>

#include "memory/Memory.h"

// Zeroes Size bytes at Data. A null pointer or a size of zero returns at once, so Reset can call
// it on an empty block.
void WipeBytes(void* Data, uint64 Size) {
  if (Data == nullptr || Size == 0) {
    return;
  }
  std::memset(Data, 0, Size);
  // The compiler must assume the empty assembly reads the memory, so the stores above stay.
  __asm__ __volatile__("" : : "r"(Data) : "memory");
}

// A count of zero or less allocates nothing. Otherwise the new block is zeroed before any caller
// sees it.
FSecretBytes::FSecretBytes(int32 InCount) {
  if (InCount > 0) {
    Data = static_cast<uint8*>(Allocate(static_cast<uint64>(InCount)));
    Count = InCount;
    std::memset(Data, 0, static_cast<uint64>(Count));
  }
}

// The delegated constructor has already allocated Count bytes, so with a count of zero or less
// Bytes is never read.
FSecretBytes::FSecretBytes(const uint8* Bytes, int32 InCount) : FSecretBytes(InCount) {
  if (Count > 0) {
    std::memcpy(Data, Bytes, static_cast<uint64>(Count));
  }
}

FSecretBytes::FSecretBytes(const FSecretBytes& Other) : FSecretBytes(Other.Data, Other.Count) {}

FSecretBytes::FSecretBytes(FSecretBytes&& Other) noexcept
    : Data(std::exchange(Other.Data, nullptr)), Count(std::exchange(Other.Count, 0)) {}

// A temporary copy is built and then move-assigned. The move assignment's Reset wipes and releases
// the old block before taking the copy's.
FSecretBytes& FSecretBytes::operator=(const FSecretBytes& Other) {
  if (this != &Other) {
    *this = FSecretBytes(Other);
  }
  return *this;
}

FSecretBytes& FSecretBytes::operator=(FSecretBytes&& Other) noexcept {
  if (this != &Other) {
    Reset();
    Data = std::exchange(Other.Data, nullptr);
    Count = std::exchange(Other.Count, 0);
  }
  return *this;
}

// The bytes are wiped before Release, so the freed memory no longer holds the secret. Clearing
// Data and Count afterwards makes a second Reset wipe nothing.
void FSecretBytes::Reset() {
  WipeBytes(Data, static_cast<uint64>(Count));
  Release(Data);
  Data = nullptr;
  Count = 0;
}
