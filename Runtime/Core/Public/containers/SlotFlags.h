// TSlotFlags: the bit array that marks the live slots of a TSlotArray, and FSlotFlags, the form
// every map but an inline one uses.
#pragma once

#include "CoreTypes.h"
#include "containers/Array.h"

// Bit i is bit i % 32 of word i / 32. The first InlineWords words live inside the object; more go
// to the heap, grown and sized by the array rules counted in 32-bit words. Bits at and above
// Num() in the last word stay zero.
template <int32 InlineWords>
class TSlotFlags {
 public:
  TSlotFlags() = default;
  TSlotFlags(const TSlotFlags& Other) = default;

  // Empties this array for Other's count first, so a larger heap block is given back.
  TSlotFlags& operator=(const TSlotFlags& Other) {
    if (this != &Other) {
      Empty(Other.NumBits);
      Words.Append(Other.Words.GetData(), Other.Words.Num());
      NumBits = Other.NumBits;
    }
    return *this;
  }

  int32 Num() const { return NumBits; }
  int32 MaxNum() const { return Words.Capacity() * 32; }
  bool UsesHeap() const { return !Words.UsesInlineArea(); }

  bool Get(int32 Index) const { return (Words[Index / 32] >> (Index % 32)) & 1u; }
  void Set(int32 Index, bool bValue) {
    const uint32 Mask = 1u << (Index % 32);
    if (bValue) {
      Words[Index / 32] |= Mask;
    } else {
      Words[Index / 32] &= ~Mask;
    }
  }

  // Appends one bit; the first bit of a new word starts that word cleared.
  void Add(bool bValue) {
    if (NumBits % 32 == 0) {
      Words.Add(0u);
    }
    Set(NumBits++, bValue);
  }

  // Removes every bit, keeping room for ExpectedNum bits (raised to a multiple of 32): storage
  // that is too small, or larger than the inline words, is sized exactly for that.
  void Empty(int32 ExpectedNum = 0) {
    Words.Empty((ExpectedNum + 31) / 32);
    NumBits = 0;
  }

 private:
  TInlineArray<uint32, InlineWords> Words;
  int32 NumBits = 0;
};

using FSlotFlags = TSlotFlags<4>;
