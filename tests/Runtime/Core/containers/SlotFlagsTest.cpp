/*
 * Checks FSlotFlags, a growable array of bits held in 32-bit words with 4 words (128 bits) inline.
 * Growth past the inline words first takes max(words, 4), then grows by words + 3 words / 8 + 16.
 * Empty(Expected) sizes for an expected count in whole words, returning to the inline words when
 * they suffice. Copies size for the source, and bits added after emptying read as cleared.
 */
#include "containers/SlotFlags.h"

#include <gtest/gtest.h>

namespace {
// Builds Count bits all set to bValue, for tests that need a given size and content.
FSlotFlags WithBits(int32 Count, bool bValue) {
  FSlotFlags Flags;
  for (int32 Index = 0; Index < Count; ++Index) {
    Flags.Add(bValue);
  }
  return Flags;
}
}  // namespace

TEST(SlotFlagsTest, GrowsByWordsPastTheInlineWords) {
  struct FCase {
    int32 Bits;
    int32 ExpectedMaxBits;
  };
  // 4 inline words; leaving them takes max(words, 4) words, then words + 3 words / 8 + 16.
  const FCase Cases[] = {
      {0, 128},    {128, 128}, {129, 160}, {160, 160}, {161, 768},  // 6 + 2 + 16 = 24 words
      {769, 1600},                                                  // 25 + 9 + 16 = 50 words
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Bits << " bits");
    FSlotFlags Flags;
    for (int32 Index = 0; Index < C.Bits; ++Index) {
      Flags.Add(Index % 3 == 0);
    }
    EXPECT_EQ(Flags.Num(), C.Bits);
    EXPECT_EQ(Flags.MaxNum(), C.ExpectedMaxBits);
    EXPECT_EQ(Flags.UsesHeap(), C.ExpectedMaxBits > 128);
    for (int32 Index = 0; Index < C.Bits; ++Index) {
      ASSERT_EQ(Flags.Get(Index), Index % 3 == 0) << "bit " << Index;
    }
  }
}

TEST(SlotFlagsTest, EmptyingForAnExpectedCount) {
  struct FCase {
    int32 BitsBefore;
    int32 Expected;
    int32 ExpectedMaxBits;
  };
  const FCase Cases[] = {
      {100, 0, 128},    // inline stays inline
      {100, 128, 128},  //
      {100, 129, 160},  // too small: raised to a multiple of 32
      {161, 0, 128},    // heap above 128 goes back inside
      {161, 200, 224},  // and is sized for the expected count
      {161, 768, 768},  // already that size
      {161, 1000, 1024},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    FSlotFlags Flags = WithBits(C.BitsBefore, true);
    Flags.Empty(C.Expected);
    EXPECT_EQ(Flags.Num(), 0);
    EXPECT_EQ(Flags.MaxNum(), C.ExpectedMaxBits);
    EXPECT_EQ(Flags.UsesHeap(), C.ExpectedMaxBits > 128);
  }
}

TEST(SlotFlagsTest, BitsAddedAfterEmptyingStartCleared) {
  // Every word once held set bits, so reading false below shows that bits added after Empty start
  // cleared.
  FSlotFlags Flags = WithBits(96, true);
  Flags.Empty(96);
  for (int32 Index = 0; Index < 70; ++Index) {
    Flags.Add(false);
  }
  for (int32 Index = 0; Index < 70; ++Index) {
    ASSERT_FALSE(Flags.Get(Index)) << "bit " << Index;
  }
  Flags.Set(69, true);
  Flags.Set(3, true);
  Flags.Set(3, false);
  EXPECT_TRUE(Flags.Get(69));
  EXPECT_FALSE(Flags.Get(3));
}

TEST(SlotFlagsTest, CopySizesForTheSource) {
  const FSlotFlags Source = WithBits(200, true);
  FSlotFlags Target = WithBits(800, false);
  Target = Source;
  EXPECT_EQ(Target.Num(), 200);
  // 200 bits need 7 words: the copy takes 224 rather than keeping room for 800.
  EXPECT_EQ(Target.MaxNum(), 224);
  EXPECT_TRUE(Target.Get(199));
  // Assigning a 5-bit source moves back into the inline words.
  Target = WithBits(5, true);
  EXPECT_FALSE(Target.UsesHeap());
  EXPECT_TRUE(Target.Get(4));
}
