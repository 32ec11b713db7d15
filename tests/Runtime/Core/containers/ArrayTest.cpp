/*
 * Checks the capacity rules of TArray and TInlineArray: a first block of 4, growth to n + 3n/8 +
 * 16, exact Reserve and copies, shrinking loose blocks, widening to the allocator's fit and
 * clamping at 0x7FFFFFFF. FCounted tallies every construction, copy, move and destruction, so the
 * tests also show that growing, shrinking and moving relocate elements as bytes. The fixture
 * zeroes the shared tallies before each test and expects them to balance afterwards.
 */
#include "containers/Array.h"

#include <gtest/gtest.h>

#include "ContainerTestTypes.h"

namespace {
class ArrayTest : public testing::Test {
 protected:
  // The tallies are static and shared by all tests, so each test starts them from zero here.
  void SetUp() override { FCounted::Counts = {}; }
  void TearDown() override {
    EXPECT_EQ(FCounted::Counts.Live(), 0) << "leak or double destruction";
  }
};

// Sizes blocks up to multiples of 64 bytes, like an allocator with size classes.
uint64 RoundUpTo64(uint64 Size) {
  // Rounds up to a multiple of 64: 5 gives 64, 64 stays 64, 65 gives 128.
  return (Size + 63) / 64 * 64;
}

// An allocator whose size arithmetic wrapped around: it reports less than was asked.
uint64 ReportHalf(uint64 Size) {
  return Size / 2;
}
}  // namespace

TEST_F(ArrayTest, GrowthCapacities) {
  struct FCase {
    int32 Adds;
    int32 ExpectedCapacity;
  };
  // 4 first, then n + 3n/8 + 16: 5 + 1 + 16 = 22, 23 + 8 + 16 = 47.
  const FCase Cases[] = {{1, 4}, {4, 4}, {5, 22}, {22, 22}, {23, 47}};
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Adds << " adds");
    TArray<int32> Array;
    for (int32 Index = 0; Index < C.Adds; ++Index) {
      Array.Add(Index);
    }
    EXPECT_EQ(Array.Capacity(), C.ExpectedCapacity);
  }
}

// Reserve gives exactly 100 and SetNum fills it without growing; the 101st element then grows from
// 101: 101 + 303/8 (37) + 16 = 154.
TEST_F(ArrayTest, HundredAndFirstElementGrowsTo154) {
  TArray<uint8> Array;
  Array.Reserve(100);
  Array.SetNum(100);
  ASSERT_EQ(Array.Capacity(), 100);
  Array.Add(1);
  EXPECT_EQ(Array.Capacity(), 154);
}

TEST_F(ArrayTest, ReserveIsExact) {
  TArray<uint8> Bytes;
  Bytes.Reserve(32);
  EXPECT_EQ(Bytes.Capacity(), 32);
  EXPECT_EQ(Bytes.Num(), 0);
  Bytes.Reserve(16);
  EXPECT_EQ(Bytes.Capacity(), 32) << "a smaller reservation keeps the storage";
}

TEST_F(ArrayTest, ShrinkRule) {
  struct FCase {
    int32 Capacity;
    int32 Kept;
    int32 ExpectedCapacity;
  };
  const FCase Cases[] = {
      {200, 100, 100},        // 3 * 100 < 2 * 200 and 100 slack > 64
      {150, 100, 150},        // 3 * 100 = 2 * 150: not loose
      {90, 50, 90},           // loose, but only 40 slack
      {30000, 20000, 20000},  // 20000 bytes of slack: loose by size alone
      {60, 0, 0},             // nothing left
      {300, 0, 0},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Capacity << " keeping " << C.Kept);
    TArray<TCHAR> Chars;
    Chars.Reserve(C.Capacity);
    Chars.SetNum(C.Capacity);
    // Each block holds exactly Capacity elements before the tail is removed down to Kept, so the
    // removal alone decides whether to reallocate.
    Chars.RemoveAt(C.Kept, C.Capacity - C.Kept);
    EXPECT_EQ(Chars.Num(), C.Kept);
    EXPECT_EQ(Chars.Capacity(), C.ExpectedCapacity);
  }
}

TEST_F(ArrayTest, EmptySizesExactlyForTheSlack) {
  TArray<int32> Array;
  for (int32 Index = 0; Index < 30; ++Index) {
    Array.Add(Index);
  }
  // 30 adds left a capacity of 47 (4, 22, then 47); Empty(10) reallocates to exactly 10 instead of
  // keeping the larger block.
  Array.Empty(10);
  EXPECT_EQ(Array.Num(), 0);
  EXPECT_EQ(Array.Capacity(), 10);
  Array.Empty();
  EXPECT_EQ(Array.Capacity(), 0);
  EXPECT_EQ(Array.GetData(), nullptr);
}

TEST_F(ArrayTest, CapacityFollowsTheAllocatorsFit) {
  // While Fitting lives, capacities widen to what RoundUpTo64 reports: 5 bytes become 64 uint8,
  // and a first block of 4 int32 (16 bytes) becomes 64 bytes, so 16 elements.
  FFittingAllocator Fitting(&RoundUpTo64);
  TArray<uint8> Bytes;
  Bytes.Reserve(5);
  EXPECT_EQ(Bytes.Capacity(), 64);
  TArray<int32> Ints;
  Ints.Add(1);
  EXPECT_EQ(Ints.Capacity(), 16) << "4 elements widen to 64 bytes";
  TArray<int32> Copy(Ints);
  EXPECT_EQ(Copy.Capacity(), 16);
}

TEST_F(ArrayTest, CountsPastTheLimitClampTo0x7FFFFFFF) {
  constexpr int32 Max = 0x7FFFFFFF;
  // Only the arithmetic runs: no block of that size is asked for.
  FFittingAllocator Widening(&RoundUpTo64);
  EXPECT_EQ(FArrayCapacity::Grow(0x60000000, 0x50000000, 1), Max) << "n + 3n/8 + 16 is too large";
  // 0x7FFFFFC1 bytes round up to 0x80000000, one past the largest int32.
  EXPECT_EQ(FArrayCapacity::Exact(0x7FFFFFC1, 1), Max) << "widened past the limit";
  EXPECT_EQ(FArrayCapacity::Grow(0x7FFFFFFF, 0, 8), Max);
  // 1000 int32 are 4000 bytes, rounded up to 4032, which hold 1008.
  EXPECT_EQ(FArrayCapacity::Exact(1000, 4), 1008);
}

TEST_F(ArrayTest, FitBelowTheRequestClampsTo0x7FFFFFFF) {
  FFittingAllocator Wrapped(&ReportHalf);
  // 10 int32 ask for 40 bytes and the fit answers 20; the count is expected to be the clamp, not a
  // block too small for 10.
  EXPECT_EQ(FArrayCapacity::Exact(10, 4), 0x7FFFFFFF);
  EXPECT_EQ(FArrayCapacity::Grow(10, 0, 4), 0x7FFFFFFF);
}

TEST_F(ArrayTest, GrowingRelocatesByteForByte) {
  TArray<FCounted> Array;
  for (int32 Index = 0; Index < 100; ++Index) {
    Array.Emplace(Index);
  }
  // Growth went 4, 22, 47, 82, 130 without constructing beyond the 100 emplaced elements.
  EXPECT_EQ(FCounted::Counts.Constructed, 100) << "growth copied or moved elements";
  EXPECT_EQ(FCounted::Counts.Destroyed, 0);
  // Elements 90 to 99 slide down to indices 10 to 19, and 20 kept of 130 is loose enough to shrink
  // to 20.
  Array.RemoveAt(10, 80);
  EXPECT_EQ(FCounted::Counts.Destroyed, 80);
  EXPECT_EQ(Array.Capacity(), 20) << "shrunk";
  EXPECT_EQ(Array[9].Value, 9);
  EXPECT_EQ(Array[10].Value, 90);
  EXPECT_EQ(Array[19].Value, 99);
  EXPECT_EQ(FCounted::Counts.Moved + FCounted::Counts.Copied, 0);
}

TEST_F(ArrayTest, CopyReservesExactlyAndMoveTakesTheBlock) {
  TArray<FCounted> Source;
  for (int32 Index = 0; Index < 7; ++Index) {
    Source.Emplace(Index);
  }
  TArray<FCounted> Copy(Source);
  EXPECT_EQ(Copy.Capacity(), 7);
  EXPECT_EQ(Copy[6].Value, 6);
  EXPECT_EQ(FCounted::Counts.Copied, 7);

  Copy.RemoveAt(2, 3);
  // Copy now holds 0, 1, 5, 6; Source already has room for 22, so assignment copies into it
  // without reallocating.
  Source = Copy;
  EXPECT_EQ(Source.Num(), 4);
  EXPECT_EQ(Source.Capacity(), 22) << "copy assignment keeps room that is already there";
  EXPECT_EQ(Source[2].Value, 5);

  const FCounted* Block = Copy.GetData();
  TArray<FCounted> Moved(std::move(Copy));
  EXPECT_EQ(Moved.GetData(), Block);
  EXPECT_EQ(Copy.Num(), 0);
  EXPECT_EQ(Copy.Capacity(), 0);
  EXPECT_EQ(FCounted::Counts.Moved, 0);
  // Source's 4 and Moved's 4; Copy gave up its block without constructing anything.
  EXPECT_EQ(FCounted::Counts.Live(), 8);
}

TEST_F(ArrayTest, AddingItsOwnElementsWhileGrowing) {
  TArray<FCounted> Array;
  for (int32 Index = 0; Index < 4; ++Index) {
    Array.Emplace(Index + 10);
  }
  ASSERT_EQ(Array.Num(), Array.Capacity());
  // The array is full, so this Add grows while its argument still refers into the old block; the
  // value must be read before that block is released.
  Array.Add(Array[1]);
  EXPECT_EQ(Array[4].Value, 11);
  Array.SetNum(Array.Capacity(), false);
  // Appends from the array's own storage while growing past 22: index 22 gets index 0's 10, index
  // 24 gets index 2's 12.
  Array.Append(Array.GetData(), 3);
  EXPECT_EQ(Array.Num(), 25);
  EXPECT_EQ(Array[22].Value, 10);
  EXPECT_EQ(Array[24].Value, 12);
}

TEST_F(ArrayTest, InlineUpToItsRoomThenHeap) {
  struct FCase {
    int32 Adds;
    int32 ExpectedCapacity;
    bool bInline;
  };
  // Leaving the inline area is a first allocation (max(n, 4)); growth goes on from there.
  const FCase Cases[] = {{0, 8, true}, {8, 8, true}, {9, 9, false}, {10, 29, false}};
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Adds << " adds");
    TInlineArray<int32, 8> Array;
    for (int32 Index = 0; Index < C.Adds; ++Index) {
      Array.Add(Index);
    }
    EXPECT_EQ(Array.Capacity(), C.ExpectedCapacity);
    EXPECT_EQ(Array.UsesInlineArea(), C.bInline);
    for (int32 Index = 0; Index < C.Adds; ++Index) {
      ASSERT_EQ(Array[Index], Index);
    }
  }
}

TEST_F(ArrayTest, InlineReservingAndEmptying) {
  struct FCase {
    int32 Reserve;
    int32 EmptySlack;
    int32 CapacityAfterReserve;
    int32 CapacityAfterEmpty;
  };
  // Reserving 5 fits the 8 inline elements, 20 takes exactly 20; emptying with slack 0 or 3
  // returns inline, slack 12 needs exactly 12 on the heap.
  const FCase Cases[] = {{5, 0, 8, 8}, {20, 0, 20, 8}, {20, 12, 20, 12}, {20, 3, 20, 8}};
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    TInlineArray<uint8, 8> Bytes;
    Bytes.Reserve(C.Reserve);
    EXPECT_EQ(Bytes.Capacity(), C.CapacityAfterReserve);
    Bytes.Empty(C.EmptySlack);
    EXPECT_EQ(Bytes.Capacity(), C.CapacityAfterEmpty);
    EXPECT_EQ(Bytes.UsesInlineArea(), C.CapacityAfterEmpty == 8);
  }
}

TEST_F(ArrayTest, InlineElementsMoveInAndOutWithoutCopies) {
  TInlineArray<FCounted, 4> Array;
  for (int32 Index = 0; Index < 6; ++Index) {
    Array.Emplace(Index);
  }
  ASSERT_FALSE(Array.UsesInlineArea());
  // Leaves 0, 4 and 5, which fit the 4 inline elements and are relocated back there.
  Array.RemoveAt(1, 3);
  EXPECT_TRUE(Array.UsesInlineArea()) << "back inside once the elements fit";
  EXPECT_EQ(Array[0].Value, 0);
  EXPECT_EQ(Array[1].Value, 4);
  EXPECT_EQ(Array[2].Value, 5);

  TInlineArray<FCounted, 4> Moved(std::move(Array));
  EXPECT_EQ(Array.Num(), 0);
  EXPECT_EQ(Moved.Num(), 3);
  EXPECT_EQ(Moved[2].Value, 5);
  EXPECT_TRUE(Moved.UsesInlineArea());

  // The only 3 copies in this test; the two Emplace calls then push Copy past 4 elements onto the
  // heap.
  TInlineArray<FCounted, 4> Copy(Moved);
  EXPECT_TRUE(Copy.UsesInlineArea());
  Copy.Emplace(6);
  Copy.Emplace(7);
  Moved = std::move(Copy);
  EXPECT_FALSE(Moved.UsesInlineArea()) << "a heap block is handed over";
  EXPECT_EQ(Moved[4].Value, 7);
  EXPECT_EQ(FCounted::Counts.Moved, 0);
  EXPECT_EQ(FCounted::Counts.Copied, 3);
}
