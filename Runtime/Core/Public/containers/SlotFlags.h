// FSlotFlags: the bit array that marks the live slots of a TSlotArray.
#pragma once

#include "CoreTypes.h"

// The first 128 bits live inside the object; more go to the heap, grown by the array growth rule
// counted in 32-bit words. Bits at and above Num() in the last word stay zero.
class FSlotFlags {
 public:
  static constexpr int32 InlineWords = 4;

  FSlotFlags() = default;
  FSlotFlags(const FSlotFlags& Other);
  FSlotFlags& operator=(const FSlotFlags& Other);
  ~FSlotFlags();

  int32 Num() const { return NumBits; }
  int32 MaxNum() const { return MaxBits; }
  bool UsesHeap() const { return HeapWords != nullptr; }

  bool Get(int32 Index) const { return (Words()[Index / 32] >> (Index % 32)) & 1u; }
  void Set(int32 Index, bool bValue);

  // Appends one bit.
  void Add(bool bValue);

  // Removes every bit, keeping room for ExpectedNum (raised to a multiple of 32).
  void Empty(int32 ExpectedNum = 0);

 private:
  uint32* Words() { return HeapWords ? HeapWords : Inline; }
  const uint32* Words() const { return HeapWords ? HeapWords : Inline; }
  // Moves the bits into storage of MaxWords words (inline when that is at most 4).
  void SetMaxWords(int32 MaxWords);

  uint32 Inline[InlineWords] = {};
  uint32* HeapWords = nullptr;
  int32 NumBits = 0;
  int32 MaxBits = InlineWords * 32;
};
