// The machine's memory figures and the ones derived from them.
#include "memory/MemoryFacts.h"

#include "MemoryPlatformInternal.h"

const FMemoryFacts& FMemoryFacts::Get() {
  static const FMemoryFacts Facts = [] {
    uint64 Physical = 0, Virtual = 0, Page = 0, Granularity = 0;
    ReadSystemMemoryFigures(Physical, Virtual, Page, Granularity);
    return FromSystemFigures(Physical, Virtual, Page, Granularity);
  }();
  return Facts;
}

FMemoryFacts FMemoryFacts::FromSystemFigures(uint64 TotalPhysical, uint64 TotalVirtual,
                                             uint64 PageSize, uint64 AllocationGranularity) {
  constexpr uint64 GiB = uint64(1) << 30;
  FMemoryFacts Facts;
  Facts.TotalPhysical = TotalPhysical;
  Facts.TotalVirtual = TotalVirtual;
  Facts.PageSize = PageSize;
  Facts.AllocationGranularity = AllocationGranularity;
  Facts.TotalPhysicalGiB = static_cast<uint32>(TotalPhysical / GiB + (TotalPhysical % GiB != 0));
  // Stops at the top bit, the largest power of two there is.
  uint64 PowerOfTwo = 1;
  while (PowerOfTwo < TotalPhysical && PowerOfTwo < (uint64(1) << 63)) {
    PowerOfTwo <<= 1;
  }
  Facts.PhysicalPowerOfTwo = PowerOfTwo;
  return Facts;
}
