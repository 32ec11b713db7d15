// TArray: the runtime's dynamic array, and TInlineArray, the same with room for its first elements
// inside the object.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "CoreTypes.h"
#include "containers/ArrayBase.h"

// The inline area of an array: room for Count elements inside the object. Empty for Count 0.
template <typename T, int32 Count>
struct TArrayInlineArea {
  T* Get() { return reinterpret_cast<T*>(Bytes); }
  const T* Get() const { return reinterpret_cast<const T*>(Bytes); }
  alignas(T) unsigned char Bytes[sizeof(T) * Count];
};

template <typename T>
struct TArrayInlineArea<T, 0> {
  T* Get() { return nullptr; }
  const T* Get() const { return nullptr; }
};

// Elements live in one block from the memory front, or in the inline area while they fit there
// (InlineCount elements; the heap block pointer is then null), and are relocated by plain byte
// copies when they move, so every element type must be relocatable (all the runtime's types
// are). Counts are signed 32-bit. Growth, exact, copy and shrink capacities follow
// FArrayCapacity. Adding or appending elements of the array itself is safe.
template <typename T, int32 InlineCount = 0>
class TArray {
  static_assert(InlineCount >= 0);

 public:
  using ElementType = T;

  TArray() = default;

  TArray(const T* Source, int32 Count) { CopyFrom(Source, Count); }

  TArray(std::initializer_list<T> Items) {
    CopyFrom(Items.begin(), static_cast<int32>(Items.size()));
  }

  TArray(const TArray& Other) { CopyFrom(Other.GetData(), Other.Count); }

  TArray(TArray&& Other) noexcept { TakeFrom(Other); }

  ~TArray() {
    DestructRange(0, Count);
    Data = static_cast<T*>(FArrayCapacity::Resize(Data, 0, sizeof(T)));
  }

  TArray& operator=(const TArray& Other) {
    if (this != &Other) {
      DestructRange(0, Count);
      Count = 0;
      CopyFrom(Other.GetData(), Other.Count);
    }
    return *this;
  }

  TArray& operator=(TArray&& Other) noexcept {
    if (this != &Other) {
      DestructRange(0, Count);
      Count = 0;
      Data = static_cast<T*>(FArrayCapacity::Resize(Data, 0, sizeof(T)));
      Max = InlineCount;
      TakeFrom(Other);
    }
    return *this;
  }

  int32 Num() const { return Count; }
  int32 Capacity() const { return Max; }
  bool IsEmpty() const { return Count == 0; }
  // True while the elements live in the inline area (always false without one).
  bool UsesInlineArea() const { return InlineCount > 0 && Data == nullptr; }
  T* GetData() {
    if constexpr (InlineCount > 0) {
      return Data != nullptr ? Data : Inline.Get();
    }
    return Data;
  }
  const T* GetData() const {
    if constexpr (InlineCount > 0) {
      return Data != nullptr ? Data : Inline.Get();
    }
    return Data;
  }

  T& operator[](int32 Index) { return GetData()[Index]; }
  const T& operator[](int32 Index) const { return GetData()[Index]; }
  T& Last() { return GetData()[Count - 1]; }
  const T& Last() const { return GetData()[Count - 1]; }

  T* begin() { return GetData(); }
  T* end() { return GetData() + Count; }
  const T* begin() const { return GetData(); }
  const T* end() const { return GetData() + Count; }

  // Adds Number elements whose bytes are left as they are; returns the index of the first.
  int32 AddUninitialized(int32 Number) {
    const int32 First = Count;
    Count += Number;
    if (Count > Max) {
      SetCapacity(FArrayCapacity::Grow(Count, Max, sizeof(T), InlineCount), First);
    }
    return First;
  }

  // Adds Number value-initialised elements (zero bytes for plain types).
  int32 AddDefaulted(int32 Number) {
    const int32 First = AddUninitialized(Number);
    T* Elements = GetData();
    for (int32 Index = First; Index < Count; ++Index) {
      new (Elements + Index) T();
    }
    return First;
  }

  template <typename... ArgTypes>
  int32 Emplace(ArgTypes&&... Args) {
    if (Count < Max) {
      const int32 Index = Count++;
      new (GetData() + Index) T(std::forward<ArgTypes>(Args)...);
      return Index;
    }
    // The arguments may refer to elements of this array, which growing moves: build the new
    // element first, then relocate it like any other.
    alignas(T) unsigned char Staged[sizeof(T)];
    new (Staged) T(std::forward<ArgTypes>(Args)...);
    const int32 Index = AddUninitialized(1);
    std::memcpy(static_cast<void*>(GetData() + Index), Staged, sizeof(T));
    return Index;
  }

  int32 Add(const T& Item) { return Emplace(Item); }
  int32 Add(T&& Item) { return Emplace(std::move(Item)); }

  void Append(const T* Source, int32 Number) {
    if (Number <= 0) {
      return;
    }
    // A source inside this array is found again at its index once the storage has moved.
    const int32 OwnIndex = IndexOfAddress(Source);
    const int32 First = AddUninitialized(Number);
    T* Elements = GetData();
    if (OwnIndex != -1) {
      Source = Elements + OwnIndex;
    }
    for (int32 Index = 0; Index < Number; ++Index) {
      new (Elements + First + Index) T(Source[Index]);
    }
  }

  // Index of the element that Address points at when it lies among this array's elements, else
  // -1. Callers that copy from an address use it to find their source again after growing.
  int32 IndexOfAddress(const void* Address) const {
    const uintptr_t At = reinterpret_cast<uintptr_t>(Address);
    const uintptr_t Begin = reinterpret_cast<uintptr_t>(GetData());
    if (At < Begin || At >= Begin + sizeof(T) * static_cast<uint64>(Count)) {
      return -1;
    }
    return static_cast<int32>((At - Begin) / sizeof(T));
  }

  // Ensures room for Number elements, reserving exactly that many.
  void Reserve(int32 Number) {
    if (Number > Max) {
      SetCapacity(FArrayCapacity::Exact(Number, sizeof(T), InlineCount), Count);
    }
  }

  // Destroys every element and sizes the storage exactly for Slack elements.
  void Empty(int32 Slack = 0) {
    DestructRange(0, Count);
    Count = 0;
    const int32 NewMax = FArrayCapacity::Exact(Slack, sizeof(T), InlineCount);
    if (NewMax != Max) {
      SetCapacity(NewMax, 0);
    }
  }

  // Destroys every element and keeps the storage.
  void Reset() {
    DestructRange(0, Count);
    Count = 0;
  }

  // Grows with value-initialised elements or removes from the end (shrinking when allowed).
  void SetNum(int32 NewNum, bool bAllowShrinking = true) {
    if (NewNum > Count) {
      AddDefaulted(NewNum - Count);
    } else if (NewNum < Count) {
      RemoveAt(NewNum, Count - NewNum, bAllowShrinking);
    }
  }

  void SetNumUninitialized(int32 NewNum, bool bAllowShrinking = true) {
    if (NewNum > Count) {
      AddUninitialized(NewNum - Count);
    } else if (NewNum < Count) {
      RemoveAt(NewNum, Count - NewNum, bAllowShrinking);
    }
  }

  void RemoveAt(int32 Index, int32 Number = 1, bool bAllowShrinking = true) {
    if (Number <= 0) {
      return;
    }
    DestructRange(Index, Index + Number);
    T* Elements = GetData();
    std::memmove(static_cast<void*>(Elements + Index),
                 static_cast<const void*>(Elements + Index + Number),
                 sizeof(T) * static_cast<uint64>(Count - Index - Number));
    Count -= Number;
    if (bAllowShrinking) {
      Shrink();
    }
  }

  // Applies the shrink rule to the current count.
  void Shrink() {
    const int32 NewMax = FArrayCapacity::Shrink(Count, Max, sizeof(T), InlineCount);
    if (NewMax != Max) {
      SetCapacity(NewMax, Count);
    }
  }

  // Index of the first element equal to Item, or -1.
  int32 Find(const T& Item) const {
    const T* Elements = GetData();
    for (int32 Index = 0; Index < Count; ++Index) {
      if (Elements[Index] == Item) {
        return Index;
      }
    }
    return -1;
  }

  friend bool operator==(const TArray& A, const TArray& B) {
    if (A.Count != B.Count) {
      return false;
    }
    const T* ElementsA = A.GetData();
    const T* ElementsB = B.GetData();
    for (int32 Index = 0; Index < A.Count; ++Index) {
      if (!(ElementsA[Index] == ElementsB[Index])) {
        return false;
      }
    }
    return true;
  }

 private:
  // Copy capacity: storage is reallocated only when the exact size exceeds what is there.
  void CopyFrom(const T* Source, int32 Number) {
    if (Number <= 0) {
      return;
    }
    const int32 NewMax = FArrayCapacity::Exact(Number, sizeof(T), InlineCount);
    if (NewMax > Max) {
      SetCapacity(NewMax, 0);
    }
    T* Elements = GetData();
    for (int32 Index = 0; Index < Number; ++Index) {
      new (Elements + Index) T(Source[Index]);
    }
    Count = Number;
  }

  // This array holds nothing and no heap block: takes Other's block, or relocates the elements
  // of Other's inline area into its own.
  void TakeFrom(TArray& Other) {
    if (Other.Data == nullptr && InlineCount > 0) {
      RelocateRange(GetData(), Other.GetData(), Other.Count);
      Count = std::exchange(Other.Count, 0);
      return;
    }
    Data = std::exchange(Other.Data, nullptr);
    Count = std::exchange(Other.Count, 0);
    Max = std::exchange(Other.Max, InlineCount);
  }

  // Moves the storage to NewMax elements, carrying the first Keep elements along.
  void SetCapacity(int32 NewMax, int32 Keep) {
    if constexpr (InlineCount > 0) {
      if (NewMax <= InlineCount) {
        if (Data != nullptr) {
          RelocateRange(Inline.Get(), Data, Keep);
          Data = static_cast<T*>(FArrayCapacity::Resize(Data, 0, sizeof(T)));
        }
        Max = InlineCount;
        return;
      }
      if (Data == nullptr) {
        T* Block = static_cast<T*>(FArrayCapacity::Resize(nullptr, NewMax, sizeof(T)));
        RelocateRange(Block, Inline.Get(), Keep);
        Data = Block;
        Max = NewMax;
        return;
      }
    }
    Data = static_cast<T*>(FArrayCapacity::Resize(Data, NewMax, sizeof(T)));
    Max = NewMax;
  }

  static void RelocateRange(T* To, const T* From, int32 Number) {
    if (Number > 0) {
      std::memcpy(static_cast<void*>(To), static_cast<const void*>(From),
                  sizeof(T) * static_cast<uint64>(Number));
    }
  }

  void DestructRange(int32 From, int32 To) {
    if constexpr (!std::is_trivially_destructible_v<T>) {
      T* Elements = GetData();
      for (int32 Index = From; Index < To; ++Index) {
        Elements[Index].~T();
      }
    }
  }

  // Heap block; null while nothing is allocated or the inline area is in use.
  T* Data = nullptr;
  int32 Count = 0;
  int32 Max = InlineCount;
  [[no_unique_address]] TArrayInlineArea<T, InlineCount> Inline;
};

// An array whose first InlineCount elements need no heap.
template <typename T, int32 InlineCount>
using TInlineArray = TArray<T, InlineCount>;
