#include "containers/HashMap.h"

#include <gtest/gtest.h>

#include "containers/TextHash.h"
#include "strings/WideString.h"

TEST(TextHashTest, KnownValues) {
  struct FCase {
    const TCHAR* Text;
    uint32 Expected;
  };
  const FCase Cases[] = {
      {u"", 0}, {u"abc", 0xC05C9C7Bu}, {u"ABC", 0xC05C9C7Bu}, {u"-input", 0xCA2DD9D6u}};
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    EXPECT_EQ(HashTextNoCase(C.Text, TextLength(C.Text)), C.Expected);
  }
}

TEST(HashMapTest, BucketCountFollowsLiveElements) {
  THashMap<int32, int32> Map;
  const int32 ExpectedBuckets[] = {1, 1, 1, 16, 16};
  for (int32 Index = 0; Index < 5; ++Index) {
    Map.Add(Index, Index * 10);
    EXPECT_EQ(Map.GetBucketCount(), ExpectedBuckets[Index]) << "after " << Index + 1 << " adds";
  }
  for (int32 Index = 0; Index < 5; ++Index) {
    ASSERT_NE(Map.Find(Index), nullptr);
    EXPECT_EQ(*Map.Find(Index), Index * 10);
  }
  EXPECT_EQ(Map.FindSlot(99), -1);
}

TEST(HashMapTest, SameKeyInOtherCaseReplacesInFirstSlot) {
  THashMap<FWideString, FWideString> Map;
  Map.Add(FWideString(u"-key"), FWideString(u"a"));
  const int32 Slot = Map.Add(FWideString(u"-Key"), FWideString(u"b"));
  EXPECT_EQ(Slot, 0);
  EXPECT_EQ(Map.Num(), 1);
  EXPECT_EQ(Map.GetSlots().GetFreeSlotCount(), 1);
  EXPECT_EQ(Map.GetSlots()[0].Key, FWideString(u"-Key"));
  EXPECT_EQ(Map.GetSlots()[0].Value, FWideString(u"b"));
  EXPECT_EQ(Map.Add(FWideString(u"-other"), FWideString(u"c")), 1) << "the hole is reused";
}

TEST(HashMapTest, CopyIsSlotForSlot) {
  THashMap<int32, int32> Map;
  for (int32 Index = 0; Index < 40; ++Index) {
    Map.Add(Index, Index);
  }
  Map.Remove(3);
  Map.Remove(17);
  THashMap<int32, int32> Copy;
  Copy.Add(1000, 1);
  Copy = Map;
  EXPECT_EQ(Copy.GetBucketCount(), Map.GetBucketCount());
  EXPECT_EQ(Copy.GetSlots().GetFirstFreeSlot(), 17);
  EXPECT_EQ(Copy.GetSlots().GetNextFree(17), 3);
  for (int32 Slot = 0; Slot < Map.GetSlots().NumSlots(); ++Slot) {
    ASSERT_EQ(Copy.GetSlots().IsLive(Slot), Map.GetSlots().IsLive(Slot));
    if (Map.GetSlots().IsLive(Slot)) {
      EXPECT_EQ(Copy.GetSlots()[Slot].Key, Map.GetSlots()[Slot].Key);
      EXPECT_EQ(Copy.GetSlots()[Slot].NextInBucket, Map.GetSlots()[Slot].NextInBucket);
    }
  }
  EXPECT_EQ(Copy.FindSlot(1000), -1);
}
