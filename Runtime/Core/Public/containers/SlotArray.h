// TSlotArray: elements at stable slot indices, with the holes of removed elements kept in a free
// list that is reused last in, first out.
#pragma once

#include <new>
#include <utility>

#include "CoreTypes.h"
#include "containers/Array.h"
#include "containers/SlotFlags.h"

// InlineSlots slots and InlineFlagWords words of flags live inside the object.
template <typename T, int32 InlineSlots = 0, int32 InlineFlagWords = 4>
class TSlotArray {
 public:
  TSlotArray() = default;
  TSlotArray(const TSlotArray& Other) { *this = Other; }
  ~TSlotArray() { Empty(); }

  // Slot for slot: live elements are copied, holes keep their free-list links.
  TSlotArray& operator=(const TSlotArray& Other) {
    if (this != &Other) {
      Empty(Other.Slots.Num());
      Slots.SetNumUninitialized(Other.Slots.Num());
      FirstFreeSlot = Other.FirstFreeSlot;
      FreeSlotCount = Other.FreeSlotCount;
      Flags = Other.Flags;
      for (int32 Index = 0; Index < Slots.Num(); ++Index) {
        if (Flags.Get(Index)) {
          new (Slots[Index].Storage) T(Other[Index]);
        } else {
          Slots[Index].Hole = Other.Slots[Index].Hole;
        }
      }
    }
    return *this;
  }

  // Slots in use or free; slot indices run from 0 to NumSlots() - 1.
  int32 NumSlots() const { return Slots.Num(); }
  int32 NumLive() const { return Slots.Num() - FreeSlotCount; }
  int32 GetFreeSlotCount() const { return FreeSlotCount; }
  int32 GetFirstFreeSlot() const { return FirstFreeSlot; }
  bool IsLive(int32 Index) const { return Flags.Get(Index); }
  const TSlotFlags<InlineFlagWords>& GetFlags() const { return Flags; }
  // True while the slots need no heap.
  bool UsesInlineSlots() const { return Slots.UsesInlineArea(); }

  T& operator[](int32 Index) { return *std::launder(reinterpret_cast<T*>(Slots[Index].Storage)); }
  const T& operator[](int32 Index) const {
    return *std::launder(reinterpret_cast<const T*>(Slots[Index].Storage));
  }

  // Free-list links of a hole (-1 at the ends).
  int32 GetPrevFree(int32 Index) const { return Slots[Index].Hole.PrevFree; }
  int32 GetNextFree(int32 Index) const { return Slots[Index].Hole.NextFree; }

  // Returns a slot marked live whose element the caller constructs in place (at GetSlotMemory).
  int32 ReserveSlot() {
    int32 Index;
    if (FreeSlotCount > 0) {
      Index = FirstFreeSlot;
      FirstFreeSlot = Slots[Index].Hole.NextFree;
      --FreeSlotCount;
      if (FreeSlotCount > 0) {
        Slots[FirstFreeSlot].Hole.PrevFree = -1;
      }
    } else {
      Index = Slots.AddUninitialized(1);
      Flags.Add(false);
    }
    Flags.Set(Index, true);
    return Index;
  }

  void* GetSlotMemory(int32 Index) { return Slots[Index].Storage; }

  // Makes slot Index a hole without destroying its element (the caller has done so or moved it).
  void FreeSlot(int32 Index) {
    Slots[Index].Hole.PrevFree = -1;
    Slots[Index].Hole.NextFree = FreeSlotCount > 0 ? FirstFreeSlot : -1;
    if (FreeSlotCount > 0) {
      Slots[FirstFreeSlot].Hole.PrevFree = Index;
    }
    FirstFreeSlot = Index;
    ++FreeSlotCount;
    Flags.Set(Index, false);
  }

  void DestroyAndFree(int32 Index) {
    (*this)[Index].~T();
    FreeSlot(Index);
  }

  // Destroys every live element and keeps room for ExpectedNum slots.
  void Empty(int32 ExpectedNum = 0) {
    for (int32 Index = 0; Index < Slots.Num(); ++Index) {
      if (Flags.Get(Index)) {
        (*this)[Index].~T();
      }
    }
    Slots.Empty(ExpectedNum);
    FirstFreeSlot = -1;
    FreeSlotCount = 0;
    Flags.Empty(ExpectedNum);
  }

 private:
  struct FHole {
    int32 PrevFree;
    int32 NextFree;
  };
  union FSlot {
    alignas(T) unsigned char Storage[sizeof(T)];
    FHole Hole;
  };

  TArray<FSlot, InlineSlots> Slots;
  TSlotFlags<InlineFlagWords> Flags;
  int32 FirstFreeSlot = -1;
  int32 FreeSlotCount = 0;
};
