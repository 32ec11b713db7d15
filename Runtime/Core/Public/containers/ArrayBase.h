// The storage arithmetic shared by every TArray, compiled once: growth, exact and shrink rules.
#pragma once

#include "CoreTypes.h"

// Capacities are element counts; byte sizes are computed in 64 bits and passed through
// FitAllocationSize, so an allocator with size classes widens them. A count that would pass
// MaxCapacity is clamped to it. InlineCount is the room of an array's inline area (0 for none):
// up to that many elements the capacity is the inline area, and the heap rules apply above it.
struct FArrayCapacity {
  static constexpr int32 MaxCapacity = 0x7FFFFFFF;

  // Capacity for Required elements when an add overflows Current: max(Required, 4) for storage
  // that never had a heap block, else Required + 3 * Required / 8 + 16.
  static int32 Grow(int32 Required, int32 Current, uint64 ElementSize, int32 InlineCount = 0);

  // Exactly Required elements (reservations, emptying with an expected count, strings from text);
  // 0 stays 0, so an empty array never allocates.
  static int32 Exact(int32 Required, uint64 ElementSize, int32 InlineCount = 0);

  // Capacity after removals: Num when the storage is too loose and the slack is above 64
  // elements, 0 when nothing is left, otherwise unchanged.
  static int32 Shrink(int32 Num, int32 Current, uint64 ElementSize, int32 InlineCount = 0);

  // Resizes a heap block to Capacity elements (released at 0); nothing is called for a null block
  // and capacity 0.
  static void* Resize(void* Data, int32 Capacity, uint64 ElementSize);
};
