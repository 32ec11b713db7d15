// What the container tests share: an element type that counts what is done to it, and a global
// allocator stand-in whose FitAllocationSize follows a rule of the test's choosing.
#pragma once

#include <utility>

#include "CoreTypes.h"
#include "memory/Memory.h"
#include "memory/MemoryAllocator.h"

// What has been done to FCounted objects since the counts were last reset.
struct FCountedCounts {
  int Constructed = 0;  // every constructor, copies and moves included
  int Copied = 0;       // copy constructions and assignments
  int Moved = 0;        // move constructions and assignments
  int Destroyed = 0;
  int Live() const { return Constructed - Destroyed; }
};

// Counts constructions, copies, moves and destructions, so leaks, double destruction and
// relocation through anything but a byte copy show. Reset the counts at the start of a test.
struct FCounted {
  static inline FCountedCounts Counts;

  int32 Value;

  FCounted(int32 InValue = 0) : Value(InValue) { ++Counts.Constructed; }
  FCounted(const FCounted& Other) : Value(Other.Value) {
    ++Counts.Constructed;
    ++Counts.Copied;
  }
  FCounted(FCounted&& Other) noexcept : Value(Other.Value) {
    ++Counts.Constructed;
    ++Counts.Moved;
  }
  FCounted& operator=(const FCounted& Other) {
    Value = Other.Value;
    ++Counts.Copied;
    return *this;
  }
  FCounted& operator=(FCounted&& Other) noexcept {
    Value = Other.Value;
    ++Counts.Moved;
    return *this;
  }
  ~FCounted() { ++Counts.Destroyed; }
  friend bool operator==(const FCounted& A, const FCounted& B) { return A.Value == B.Value; }
};

// Stands in for the global allocator while it lives: blocks go to the real allocator, and
// FitAllocationSize answers with Fit, as an allocator with size classes would.
class FFittingAllocator : public IMemoryAllocator {
 public:
  using FFit = uint64 (*)(uint64 Size);

  explicit FFittingAllocator(FFit InFit) : Inner(RealAllocator()), Fit(InFit) {
    GlobalAllocator.store(this);
  }
  ~FFittingAllocator() override { GlobalAllocator.store(Inner); }

  void* Allocate(uint64 Size, uint32 Alignment) override {
    return Inner->Allocate(Size, Alignment);
  }
  void* Reallocate(void* Ptr, uint64 Size, uint32 Alignment) override {
    return Inner->Reallocate(Ptr, Size, Alignment);
  }
  void Release(void* Ptr) override { Inner->Release(Ptr); }
  uint64 FitAllocationSize(uint64 Size, uint32 Alignment) override { return Fit(Size); }
  bool IsThreadSafe() const override { return true; }
  const TCHAR* GetAllocatorName() const override { return u"Fitting"; }

 private:
  static IMemoryAllocator* RealAllocator() {
    ::Release(::Allocate(1, 0));  // creates it if nothing has yet
    return GlobalAllocator.load();
  }
  IMemoryAllocator* Inner;
  FFit Fit;
};
