// TArray: the runtime's dynamic array.
#pragma once

#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "CoreTypes.h"
#include "containers/ArrayBase.h"

// Elements live in one block from the memory front and are relocated by plain byte copies when
// the block moves, so every element type must be relocatable (all the runtime's types are).
// Counts are signed 32-bit. Growth, exact, copy and shrink capacities follow FArrayCapacity.
template <typename T>
class TArray {
 public:
  using ElementType = T;

  TArray() = default;

  TArray(const T* Source, int32 Count) { CopyFrom(Source, Count); }

  TArray(std::initializer_list<T> Items) {
    CopyFrom(Items.begin(), static_cast<int32>(Items.size()));
  }

  TArray(const TArray& Other) { CopyFrom(Other.Data, Other.Count); }

  TArray(TArray&& Other) noexcept
      : Data(std::exchange(Other.Data, nullptr)),
        Count(std::exchange(Other.Count, 0)),
        Max(std::exchange(Other.Max, 0)) {}

  ~TArray() {
    DestructRange(0, Count);
    FArrayCapacity::Resize(Data, 0, sizeof(T));
  }

  TArray& operator=(const TArray& Other) {
    if (this != &Other) {
      DestructRange(0, Count);
      Count = 0;
      CopyFrom(Other.Data, Other.Count);
    }
    return *this;
  }

  TArray& operator=(TArray&& Other) noexcept {
    if (this != &Other) {
      DestructRange(0, Count);
      FArrayCapacity::Resize(Data, 0, sizeof(T));
      Data = std::exchange(Other.Data, nullptr);
      Count = std::exchange(Other.Count, 0);
      Max = std::exchange(Other.Max, 0);
    }
    return *this;
  }

  int32 Num() const { return Count; }
  int32 Capacity() const { return Max; }
  bool IsEmpty() const { return Count == 0; }
  T* GetData() { return Data; }
  const T* GetData() const { return Data; }

  T& operator[](int32 Index) { return Data[Index]; }
  const T& operator[](int32 Index) const { return Data[Index]; }
  T& Last() { return Data[Count - 1]; }
  const T& Last() const { return Data[Count - 1]; }

  T* begin() { return Data; }
  T* end() { return Data + Count; }
  const T* begin() const { return Data; }
  const T* end() const { return Data + Count; }

  // Adds Number elements whose bytes are left as they are; returns the index of the first.
  int32 AddUninitialized(int32 Number) {
    const int32 First = Count;
    Count += Number;
    if (Count > Max) {
      SetCapacity(FArrayCapacity::Grow(Count, Max, sizeof(T)));
    }
    return First;
  }

  // Adds Number value-initialised elements (zero bytes for plain types).
  int32 AddDefaulted(int32 Number) {
    const int32 First = AddUninitialized(Number);
    for (int32 Index = First; Index < Count; ++Index) {
      new (Data + Index) T();
    }
    return First;
  }

  template <typename... ArgTypes>
  int32 Emplace(ArgTypes&&... Args) {
    const int32 Index = AddUninitialized(1);
    new (Data + Index) T(std::forward<ArgTypes>(Args)...);
    return Index;
  }

  int32 Add(const T& Item) { return Emplace(Item); }
  int32 Add(T&& Item) { return Emplace(std::move(Item)); }

  void Append(const T* Source, int32 Number) {
    if (Number <= 0) {
      return;
    }
    const int32 First = AddUninitialized(Number);
    for (int32 Index = 0; Index < Number; ++Index) {
      new (Data + First + Index) T(Source[Index]);
    }
  }

  // Ensures room for Number elements, reserving exactly that many.
  void Reserve(int32 Number) {
    if (Number > Max) {
      SetCapacity(FArrayCapacity::Exact(Number, sizeof(T)));
    }
  }

  // Destroys every element and sizes the storage exactly for Slack elements.
  void Empty(int32 Slack = 0) {
    DestructRange(0, Count);
    Count = 0;
    const int32 NewMax = FArrayCapacity::Exact(Slack, sizeof(T));
    if (NewMax != Max) {
      SetCapacity(NewMax);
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
    std::memmove(static_cast<void*>(Data + Index), static_cast<const void*>(Data + Index + Number),
                 sizeof(T) * static_cast<uint64>(Count - Index - Number));
    Count -= Number;
    if (bAllowShrinking) {
      Shrink();
    }
  }

  // Applies the shrink rule to the current count.
  void Shrink() {
    const int32 NewMax = FArrayCapacity::Shrink(Count, Max, sizeof(T));
    if (NewMax != Max) {
      SetCapacity(NewMax);
    }
  }

  // Index of the first element equal to Item, or -1.
  int32 Find(const T& Item) const {
    for (int32 Index = 0; Index < Count; ++Index) {
      if (Data[Index] == Item) {
        return Index;
      }
    }
    return -1;
  }

  friend bool operator==(const TArray& A, const TArray& B) {
    if (A.Count != B.Count) {
      return false;
    }
    for (int32 Index = 0; Index < A.Count; ++Index) {
      if (!(A.Data[Index] == B.Data[Index])) {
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
    const int32 NewMax = FArrayCapacity::Exact(Number, sizeof(T));
    if (NewMax > Max) {
      SetCapacity(NewMax);
    }
    for (int32 Index = 0; Index < Number; ++Index) {
      new (Data + Index) T(Source[Index]);
    }
    Count = Number;
  }

  void SetCapacity(int32 NewMax) {
    Data = static_cast<T*>(FArrayCapacity::Resize(Data, NewMax, sizeof(T)));
    Max = NewMax;
  }

  void DestructRange(int32 From, int32 To) {
    if constexpr (!std::is_trivially_destructible_v<T>) {
      for (int32 Index = From; Index < To; ++Index) {
        Data[Index].~T();
      }
    }
  }

  T* Data = nullptr;
  int32 Count = 0;
  int32 Max = 0;
};
