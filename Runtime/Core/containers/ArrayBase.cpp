#include "containers/ArrayBase.h"

#include "memory/Memory.h"

namespace {
// Widens a capacity to what the allocator hands out. A result below Required means the byte size
// overflowed, and one above the largest count cannot be held: both clamp to the largest count.
int32 FitCapacity(uint64 Capacity, int32 Required, uint64 ElementSize) {
  if (Capacity > FArrayCapacity::MaxCapacity) {
    Capacity = FArrayCapacity::MaxCapacity;
  }
  const uint64 Fitted = FitAllocationSize(Capacity * ElementSize) / ElementSize;
  if (Fitted < static_cast<uint64>(Required) || Fitted > FArrayCapacity::MaxCapacity) {
    return FArrayCapacity::MaxCapacity;
  }
  return static_cast<int32>(Fitted);
}
}  // namespace

int32 FArrayCapacity::Grow(int32 Required, int32 Current, uint64 ElementSize, int32 InlineCount) {
  if (Required <= InlineCount) {
    return InlineCount;
  }
  // The inline area is not a heap block: leaving it is a first allocation.
  const bool bFirst = Current <= InlineCount;
  const uint64 N = static_cast<uint64>(Required);
  const uint64 Wanted = bFirst ? (N > 4 ? N : 4) : N + (3 * N) / 8 + 16;
  return FitCapacity(Wanted, Required, ElementSize);
}

int32 FArrayCapacity::Exact(int32 Required, uint64 ElementSize, int32 InlineCount) {
  if (Required <= InlineCount || Required <= 0) {
    return InlineCount;
  }
  return FitCapacity(static_cast<uint64>(Required), Required, ElementSize);
}

int32 FArrayCapacity::Shrink(int32 Num, int32 Current, uint64 ElementSize, int32 InlineCount) {
  if (Num <= InlineCount && InlineCount > 0) {
    return InlineCount;
  }
  const int32 Slack = Current - Num;
  const bool bTooLoose = static_cast<uint64>(Slack) * ElementSize >= 16384 ||
                         3 * static_cast<int64>(Num) < 2 * static_cast<int64>(Current);
  if (bTooLoose && Slack > 64) {
    return Exact(Num, ElementSize);
  }
  if (bTooLoose && Num == 0) {
    return 0;
  }
  return Current;
}

void* FArrayCapacity::Resize(void* Data, int32 Capacity, uint64 ElementSize) {
  if (Data == nullptr && Capacity == 0) {
    return nullptr;
  }
  return Reallocate(Data, static_cast<uint64>(Capacity) * ElementSize);
}
