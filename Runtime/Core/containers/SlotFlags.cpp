/*
 * Holds a growable array of bits packed 32 to a word, kept in an inline area of InlineWords words
 * and moved to a heap block once it outgrows that area. A null HeapWords means the inline area is
 * in use, and MaxBits is always the capacity in whole words times 32. Storage moves in
 * SetMaxWords, which zeroes every word past those in use, so Add and Set can rely on spare bits
 * being clear. Empty resets the count and sizes the storage for an expected number of bits, and
 * copying is built on it.
 */
#include "containers/SlotFlags.h"

#include <cstring>

#include "containers/ArrayBase.h"

namespace {
int32 WordsFor(int32 Bits) {
  return (Bits + 31) / 32;
}
}  // namespace

FSlotFlags::FSlotFlags(const FSlotFlags& Other) {
  *this = Other;
}

FSlotFlags& FSlotFlags::operator=(const FSlotFlags& Other) {
  if (this != &Other) {
    Empty(Other.NumBits);
    // Empty has already made room for Other's words and left NumBits at 0, so the copy fits.
    std::memcpy(Words(), Other.Words(), sizeof(uint32) * WordsFor(Other.NumBits));
    NumBits = Other.NumBits;
  }
  return *this;
}

FSlotFlags::~FSlotFlags() {
  FArrayCapacity::Resize(HeapWords, 0, sizeof(uint32));
}

// There is no bounds check: Index must be below MaxBits. Index 37 touches bit 5 of word 1.
void FSlotFlags::Set(int32 Index, bool bValue) {
  const uint32 Mask = 1u << (Index % 32);
  if (bValue) {
    Words()[Index / 32] |= Mask;
  } else {
    Words()[Index / 32] &= ~Mask;
  }
}

void FSlotFlags::Add(bool bValue) {
  if (NumBits + 1 > MaxBits) {
    const int32 Needed = WordsFor(NumBits + 1);
    // Passes the current heap capacity in words, or 0 while the bits are still inline.
    const int32 HeapMax = HeapWords ? MaxBits / 32 : 0;
    SetMaxWords(Needed <= InlineWords ? InlineWords
                                      : FArrayCapacity::Grow(Needed, HeapMax, sizeof(uint32)));
  }
  const int32 Index = NumBits++;
  // A fresh word is cleared when its first bit is added, so bits left over from before an Empty do
  // not show up.
  if (Index % 32 == 0) {
    Words()[Index / 32] = 0;
  }
  Set(Index, bValue);
}

void FSlotFlags::Empty(int32 ExpectedNum) {
  // Capacity is kept in whole words, so ExpectedNum 40 becomes 64 bits. Too small or heap-held
  // storage is replaced by an exact fit, or by the inline area when that suffices. Otherwise only
  // the words in use are cleared.
  const int32 Expected = WordsFor(ExpectedNum) * 32;
  if (MaxBits < Expected || MaxBits > InlineWords * 32) {
    const int32 NewMaxBits = Expected > InlineWords * 32 ? Expected : InlineWords * 32;
    // Cleared before SetMaxWords so that no old words are copied across.
    NumBits = 0;
    SetMaxWords(NewMaxBits == InlineWords * 32
                    ? InlineWords
                    : FArrayCapacity::Exact(NewMaxBits / 32, sizeof(uint32)));
  } else {
    std::memset(Words(), 0, sizeof(uint32) * WordsFor(NumBits));
    NumBits = 0;
  }
}

void FSlotFlags::SetMaxWords(int32 MaxWords) {
  const int32 UsedWords = WordsFor(NumBits);
  if (MaxWords <= InlineWords) {
    if (HeapWords != nullptr) {
      std::memcpy(Inline, HeapWords, sizeof(uint32) * UsedWords);
      FArrayCapacity::Resize(HeapWords, 0, sizeof(uint32));
      HeapWords = nullptr;
    }
    std::memset(Inline + UsedWords, 0, sizeof(uint32) * (InlineWords - UsedWords));
    MaxBits = InlineWords * 32;
    return;
  }
  const bool bWasInline = HeapWords == nullptr;
  HeapWords = static_cast<uint32*>(FArrayCapacity::Resize(HeapWords, MaxWords, sizeof(uint32)));
  if (bWasInline) {
    std::memcpy(HeapWords, Inline, sizeof(uint32) * UsedWords);
  }
  std::memset(HeapWords + UsedWords, 0, sizeof(uint32) * (MaxWords - UsedWords));
  MaxBits = MaxWords * 32;
}
