// The machine's memory figures: what is derived from them and how /proc/meminfo is read.
#include "memory/MemoryFacts.h"

#include <gtest/gtest.h>

#include "memory/MemoryPlatformInternal.h"

// The rows show whole GiB rounded up (GiB+1 gives 2) and the smallest power of two not below
// Physical (3 GiB gives 4 GiB, and 0 gives 1). A figure just above 2^63 expects a power of two
// capped at 2^63.
TEST(MemoryFactsTest, DerivedFigures) {
  constexpr uint64 GiB = uint64(1) << 30;
  struct FCase {
    uint64 Physical;
    uint32 ExpectedGiB;
    uint64 ExpectedPowerOfTwo;
  };
  const FCase Cases[] = {
      {0, 0, 1},
      {1, 1, 1},
      {GiB, 1, GiB},
      {GiB + 1, 2, 2 * GiB},
      {3 * GiB, 3, 4 * GiB},
      {(uint64(1) << 63) + 1, uint32((uint64(1) << 33) + 1), uint64(1) << 63},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    // The other three figures are expected to pass through unchanged.
    const FMemoryFacts Facts = FMemoryFacts::FromSystemFigures(C.Physical, 5, 4096, 8192);
    EXPECT_EQ(Facts.TotalPhysicalGiB, C.ExpectedGiB);
    EXPECT_EQ(Facts.PhysicalPowerOfTwo, C.ExpectedPowerOfTwo);
    EXPECT_EQ(Facts.TotalVirtual, 5u);
    EXPECT_EQ(Facts.PageSize, 4096u);
    EXPECT_EQ(Facts.AllocationGranularity, 8192u);
  }
}

TEST(MemoryFactsTest, ReadsMemTotal) {
#if !QUARNEL_PLATFORM_LINUX
  GTEST_SKIP() << "only Linux reads the memory size from /proc/meminfo";
#else
  struct FCase {
    const char* Text;
    uint64 Expected;
  };
  // Only a line starting exactly with MemTotal:, with digits and a kB unit, counts, and its
  // kibibytes are multiplied by 1024. A missing number, missing unit, prefixed name, overflowing
  // value or empty text each gives 0.
  const FCase Cases[] = {
      {"MemTotal:       16384 kB\nMemFree:  10 kB\n", 16384ull * 1024},
      {"MemFree:  10 kB\nMemTotal: 2 kB\n", 2048},
      {"MemFree:  10 kB\n", 0},
      {"MemTotal:  kB\n", 0},
      {"MemTotal: 12", 0},
      {"XMemTotal: 12 kB\n", 0},
      {"MemTotal: 99999999999999999999999 kB\n", 0},
      {"", 0},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(ParseMemTotalBytes(C.Text), C.Expected);
  }
#endif
}

// Read from the running machine. The page size must be a nonzero power of two, so ANDing it with
// itself minus one leaves 0.
TEST(MemoryFactsTest, SystemFiguresAreThere) {
  const FMemoryFacts& Facts = FMemoryFacts::Get();
  EXPECT_GT(Facts.TotalPhysical, 0u);
  EXPECT_GE(Facts.TotalVirtual, Facts.PageSize);
  EXPECT_GT(Facts.PageSize, 0u);
  EXPECT_EQ(Facts.PageSize & (Facts.PageSize - 1), 0u);
  EXPECT_GE(Facts.AllocationGranularity, Facts.PageSize);
  EXPECT_GE(Facts.PhysicalPowerOfTwo, Facts.TotalPhysical);
}
