#include "containers/Array.h"

#include <gtest/gtest.h>

namespace {
// Counts live objects so that leaks and double destruction show.
struct FCounted {
  static inline int Live = 0;
  int Value;
  FCounted(int InValue = 0) : Value(InValue) { ++Live; }
  FCounted(const FCounted& Other) : Value(Other.Value) { ++Live; }
  ~FCounted() { --Live; }
};
}  // namespace

TEST(ArrayTest, GrowthCapacities) {
  struct FCase {
    int32 Adds;
    int32 ExpectedCapacity;
  };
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

TEST(ArrayTest, HundredAndFirstElementGrowsTo154) {
  TArray<uint8> Array;
  Array.Reserve(100);
  Array.SetNum(100);
  ASSERT_EQ(Array.Capacity(), 100);
  Array.Add(1);
  EXPECT_EQ(Array.Capacity(), 154);
}

TEST(ArrayTest, ReserveIsExact) {
  TArray<uint8> Bytes;
  Bytes.Reserve(32);
  EXPECT_EQ(Bytes.Capacity(), 32);
  EXPECT_EQ(Bytes.Num(), 0);
}

TEST(ArrayTest, ShrinkRule) {
  struct FCase {
    int32 Capacity;
    int32 Kept;
    int32 ExpectedCapacity;
  };
  const FCase Cases[] = {{200, 100, 100}, {150, 100, 150}, {60, 0, 0}, {300, 0, 0}};
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Capacity << " keeping " << C.Kept);
    TArray<TCHAR> Chars;
    Chars.Reserve(C.Capacity);
    Chars.SetNum(C.Capacity);
    Chars.RemoveAt(C.Kept, C.Capacity - C.Kept);
    EXPECT_EQ(Chars.Num(), C.Kept);
    EXPECT_EQ(Chars.Capacity(), C.ExpectedCapacity);
  }
}

TEST(ArrayTest, CopyReservesExactlyAndElementsBalance) {
  {
    TArray<FCounted> Source;
    for (int Index = 0; Index < 7; ++Index) {
      Source.Emplace(Index);
    }
    TArray<FCounted> Copy(Source);
    EXPECT_EQ(Copy.Capacity(), 7);
    EXPECT_EQ(Copy[6].Value, 6);
    Copy.RemoveAt(2, 3);
    EXPECT_EQ(Copy[2].Value, 5);
    Source = Copy;
    EXPECT_EQ(Source.Num(), 4);
    TArray<FCounted> Moved(std::move(Copy));
    EXPECT_EQ(Copy.Num(), 0);
    EXPECT_EQ(Moved.Num(), 4);
    EXPECT_EQ(FCounted::Live, 8);
  }
  EXPECT_EQ(FCounted::Live, 0);
}
