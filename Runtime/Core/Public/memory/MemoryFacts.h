// FMemoryFacts: the machine's memory figures, read from the operating system once.
#pragma once

#include "CoreTypes.h"

struct FMemoryFacts {
  uint64 TotalPhysical = 0;
  // The address space a process may use.
  uint64 TotalVirtual = 0;
  uint64 PageSize = 0;
  // The unit in which the system hands out address space.
  uint64 AllocationGranularity = 0;
  // TotalPhysical in GiB, rounded up.
  uint32 TotalPhysicalGiB = 0;
  // The smallest power of two not below TotalPhysical.
  uint64 PhysicalPowerOfTwo = 0;

  // Read at the first call; zero figures where the system would not tell.
  static const FMemoryFacts& Get();

  // Fills the derived figures from the system's own.
  static FMemoryFacts FromSystemFigures(uint64 TotalPhysical, uint64 TotalVirtual, uint64 PageSize,
                                        uint64 AllocationGranularity);
};
