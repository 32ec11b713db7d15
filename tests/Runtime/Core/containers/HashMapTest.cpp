/*
 * Checks THashMap's slot storage, bucket chains and text hashing. Elements live in numbered slots
 * whose holes form a free list reused last in first out; each bucket heads a chain through
 * NextInBucket, and the bucket count is a power of two used as a mask on the hash.
 * ExpectIntactChains walks every chain and checks that each live slot appears once, in the bucket
 * its hash selects. FCountedKeyFuncs hashes counted keys to their value and counts each hash, so
 * tests can see when hashing is skipped.
 */
#include "containers/HashMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "ContainerTestTypes.h"
#include "containers/TextHash.h"
#include "strings/WideString.h"

namespace {
using FOptionMap = THashMap<FWideString, FWideString>;

// Counted keys hash to their value; the hashes are counted too.
struct FCountedKeyFuncs {
  // Reset in SetUp, so each test counts only its own hashes.
  static inline int Hashes = 0;
  static uint32 GetHash(const FCounted& Key) {
    ++Hashes;
    return static_cast<uint32>(Key.Value);
  }
  static bool Matches(const FCounted& A, const FCounted& B) { return A.Value == B.Value; }
};
using FCountedMap = THashMap<FCounted, FCounted, FCountedKeyFuncs>;

class HashMapTest : public testing::Test {
 protected:
  void SetUp() override {
    FCounted::Counts = {};
    FCountedKeyFuncs::Hashes = 0;
  }
  void TearDown() override {
    EXPECT_EQ(FCounted::Counts.Live(), 0) << "leak or double destruction";
  }
};

// The chains of every bucket, head first, after checking that each live slot is linked exactly
// once, in the bucket of its hash and with that bucket as its BucketIndex.
template <typename MapType, typename HashType>
std::vector<std::vector<int32>> ExpectIntactChains(const MapType& Map, HashType Hash) {
  std::vector<std::vector<int32>> Chains(Map.GetBucketCount());
  std::set<int32> Seen;
  const auto& Slots = Map.GetSlots();
  for (int32 Bucket = 0; Bucket < Map.GetBucketCount(); ++Bucket) {
    for (int32 Slot = Map.GetBucketHead(Bucket); Slot != -1; Slot = Slots[Slot].NextInBucket) {
      EXPECT_TRUE(Slots.IsLive(Slot)) << "slot " << Slot;
      EXPECT_TRUE(Seen.insert(Slot).second) << "slot " << Slot << " linked twice";
      EXPECT_EQ(Slots[Slot].BucketIndex, Bucket);
      // The mask works because every bucket count is a power of two: with 16 buckets, a hash of 37
      // lands in 37 & 15 = 5.
      EXPECT_EQ(static_cast<int32>(Hash(Slots[Slot].Key) & (Map.GetBucketCount() - 1)), Bucket);
      Chains[Bucket].push_back(Slot);
    }
  }
  // Together with the once-only check, every live element is reachable through exactly one chain.
  EXPECT_EQ(static_cast<int32>(Seen.size()), Map.Num());
  return Chains;
}

uint32 HashOption(const FWideString& Key) {
  // Must agree with the hash the map uses for FWideString keys, or the bucket check in
  // ExpectIntactChains fails.
  return HashTextNoCase(Key.Text(), Key.Length());
}

uint32 HashCounted(const FCounted& Key) {
  return static_cast<uint32>(Key.Value);
}

// Holes at 17 and 3 (17 first in the free list) among 40 slots with keys and values 0..39.
void FillWithTwoHoles(FCountedMap& Map) {
  for (int32 Index = 0; Index < 40; ++Index) {
    Map.Add(Index, Index * 10);
  }
  // Removing 3 before 17 puts 17 at the head of the free list, since holes are reused last in
  // first out.
  Map.Remove(FCounted(3));
  Map.Remove(FCounted(17));
}
}  // namespace

TEST(TextHashTest, KnownValues) {
  struct FCase {
    const TCHAR* Text;
    uint32 Expected;
  };
  // Empty text hashes to 0, and case folding makes "abc" and "ABC" equal.
  const FCase Cases[] = {
      {u"", 0}, {u"abc", 0xC05C9C7Bu}, {u"ABC", 0xC05C9C7Bu}, {u"-input", 0xCA2DD9D6u}};
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    EXPECT_EQ(HashTextNoCase(C.Text, TextLength(C.Text)), C.Expected);
  }
  // Only a-z fold: letters beyond ASCII keep their case.
  EXPECT_NE(HashTextNoCase(u"\u00e9", 1), HashTextNoCase(u"\u00c9", 1));
}

TEST_F(HashMapTest, OptionMapRelinksAllFourKeysAtTheFourth) {
  FOptionMap Map;
  const TCHAR* Keys[] = {u"-input", u"-output", u"-key", u"-mode"};
  const int32 ExpectedBuckets[] = {1, 1, 1, 16};
  for (int32 Index = 0; Index < 4; ++Index) {
    SCOPED_TRACE(testing::Message() << Index + 1 << " keys");
    // Add answers the slot it used, which here is the order of insertion.
    EXPECT_EQ(Map.Add(FWideString(Keys[Index]), FWideString(u"v")), Index);
    EXPECT_EQ(Map.GetBucketCount(), ExpectedBuckets[Index]);
    EXPECT_EQ(Map.UsesHeapBuckets(), ExpectedBuckets[Index] > 1);
    const auto Chains = ExpectIntactChains(Map, &HashOption);
    if (Index == 2) {
      // After the third key all three share the single bucket, the newest at the head.
      EXPECT_EQ(Chains[0], (std::vector<int32>{2, 1, 0})) << "new slots go to the head";
    }
    if (Index == 3) {
      for (const std::vector<int32>& Chain : Chains) {
        EXPECT_TRUE(std::is_sorted(Chain.rbegin(), Chain.rend())) << "rebuilt highest slot first";
      }
    }
  }
  // The hash folds a-z, so keys in any case find the slots added in lowercase.
  for (const TCHAR* Key : {u"-INPUT", u"-Output", u"-KEY", u"-mode"}) {
    EXPECT_NE(Map.FindSlot(FWideString(Key)), -1);
  }
}

TEST_F(HashMapTest, BucketCountFollowsTheLiveCountAndNeverShrinks) {
  struct FCase {
    int32 Live;
    int32 ExpectedBuckets;
  };
  // Each pair of rows marks an edge: 17 elements fit 16 buckets and the 18th moves to 32; 49 fit
  // 32, 113 fit 64, 241 fit 128.
  const FCase Cases[] = {{1, 1},   {3, 1},    {4, 16},    {17, 16},   {18, 32},  {49, 32},
                         {50, 64}, {113, 64}, {114, 128}, {241, 128}, {242, 256}};
  THashMap<int32, int32> Map;
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Live << " elements");
    while (Map.Num() < C.Live) {
      Map.Add(Map.Num(), Map.Num() * 10);
    }
    EXPECT_EQ(Map.GetBucketCount(), C.ExpectedBuckets);
    ExpectIntactChains(Map, [](int32 Key) { return static_cast<uint32>(Key); });
  }
  // Removing 240 of the 242 keys leaves the 256 buckets in place.
  for (int32 Key = 2; Key < 242; ++Key) {
    ASSERT_TRUE(Map.Remove(Key));
  }
  EXPECT_EQ(Map.GetBucketCount(), 256);
  EXPECT_EQ(Map.Num(), 2);
  ASSERT_NE(Map.Find(1), nullptr);
  EXPECT_EQ(*Map.Find(1), 10);
  EXPECT_EQ(Map.Find(2), nullptr);
}

TEST_F(HashMapTest, KeyInOtherCaseReplacesInTheFirstSlot) {
  FOptionMap Map;
  Map.Add(FWideString(u"-key"), FWideString(u"a"));
  // The matching key in other case is replaced in slot 0 and its spelling is taken, while slot 1
  // ends up as the free list's only hole.
  EXPECT_EQ(Map.Add(FWideString(u"-Key"), FWideString(u"b")), 0);
  EXPECT_EQ(Map.Num(), 1);
  EXPECT_EQ(Map.GetSlots().GetFreeSlotCount(), 1);
  EXPECT_EQ(Map.GetSlots().GetFirstFreeSlot(), 1);
  EXPECT_EQ(Map.GetSlots()[0].Key, FWideString(u"-Key"));
  EXPECT_EQ(Map.GetSlots()[0].Value, FWideString(u"b"));
  EXPECT_EQ(Map.FindSlot(FWideString(u"-KEY")), 0);
  EXPECT_EQ(Map.Add(FWideString(u"-other"), FWideString(u"c")), 1) << "the hole is reused";
  EXPECT_EQ(Map.GetSlots().GetFreeSlotCount(), 0);
}

TEST_F(HashMapTest, ReplacingDestroysTheOldPairAndRelocatesTheNew) {
  FCountedMap Map;
  Map.Add(1, 10);
  EXPECT_EQ(Map.Add(1, 30), 0);
  EXPECT_EQ(Map.GetSlots()[0].Value.Value, 30);
  // Two Adds construct a key and a value each, with no temporaries copied or moved.
  EXPECT_EQ(FCounted::Counts.Constructed, 4);
  EXPECT_EQ(FCounted::Counts.Destroyed, 2) << "the earlier key and value only";
  EXPECT_EQ(FCounted::Counts.Moved + FCounted::Counts.Copied, 0);
}

TEST_F(HashMapTest, FindSlotWithoutLiveElementsDoesNotHash) {
  FCountedMap Map;
  // An empty map answers -1 without hashing the key, and so does one whose only element was
  // removed; one live element makes FindSlot hash once.
  EXPECT_EQ(Map.FindSlot(FCounted(5)), -1);
  EXPECT_EQ(FCountedKeyFuncs::Hashes, 0) << "never held an element";
  Map.Add(5, 1);
  Map.Remove(FCounted(5));
  FCountedKeyFuncs::Hashes = 0;
  EXPECT_EQ(Map.FindSlot(FCounted(5)), -1);
  EXPECT_EQ(FCountedKeyFuncs::Hashes, 0) << "its only element removed";
  Map.Add(6, 1);
  FCountedKeyFuncs::Hashes = 0;
  EXPECT_EQ(Map.FindSlot(FCounted(5)), -1);
  EXPECT_EQ(FCountedKeyFuncs::Hashes, 1);
}

TEST_F(HashMapTest, HolesAreReusedLastInFirstOutAndIterationFollowsSlots) {
  THashMap<int32, int32> Map;
  for (int32 Key = 0; Key < 6; ++Key) {
    Map.Add(Key, Key);
  }
  Map.Remove(1);
  Map.Remove(3);
  // Slot 3 was freed last, so it is reused first, then 1; only with no holes left does Add append
  // slot 6.
  EXPECT_EQ(Map.Add(100, 0), 3);
  EXPECT_EQ(Map.Add(101, 0), 1);
  EXPECT_EQ(Map.Add(102, 0), 6);
  Map.Remove(4);
  std::vector<int32> Slots;
  std::vector<int32> Keys;
  for (auto It = Map.begin(); It != Map.end(); ++It) {
    Slots.push_back(It.GetSlot());
    Keys.push_back(It->Key);
  }
  // Iteration runs in slot order and skips the hole left at 4.
  EXPECT_EQ(Slots, (std::vector<int32>{0, 1, 2, 3, 5, 6}));
  EXPECT_EQ(Keys, (std::vector<int32>{0, 101, 2, 100, 5, 102}));
}

TEST_F(HashMapTest, CopyIsSlotForSlot) {
  FCountedMap Source;
  FillWithTwoHoles(Source);
  FCountedMap Copy;
  for (int32 Index = 0; Index < 300; ++Index) {
    Copy.Add(1000 + Index, 0);
  }
  // Counts restart here, so the 600 destructions are the 300 pairs Copy held before the
  // assignment.
  FCounted::Counts = {};
  Copy = Source;
  EXPECT_EQ(FCounted::Counts.Destroyed, 600);
  EXPECT_EQ(FCounted::Counts.Copied, 2 * 38);
  EXPECT_EQ(FCounted::Counts.Moved, 0);
  EXPECT_EQ(FCounted::Counts.Live(), 2 * 38 - 600);
  FCounted::Counts = {};  // the copies and the source are destroyed below

  const auto& From = Source.GetSlots();
  const auto& To = Copy.GetSlots();
  EXPECT_EQ(Copy.Num(), 38);
  EXPECT_EQ(To.NumSlots(), 40);
  EXPECT_EQ(To.GetFirstFreeSlot(), 17);
  EXPECT_EQ(To.GetFreeSlotCount(), 2);
  // Copy's flags had grown for 300 slots; assignment sizes them for Source's 40 slots, the 128
  // inline bits.
  EXPECT_EQ(To.GetFlags().MaxNum(), 128) << "the flags are sized for the source again";
  ASSERT_EQ(Copy.GetBucketCount(), Source.GetBucketCount());
  for (int32 Bucket = 0; Bucket < Source.GetBucketCount(); ++Bucket) {
    EXPECT_EQ(Copy.GetBucketHead(Bucket), Source.GetBucketHead(Bucket));
  }
  for (int32 Slot = 0; Slot < From.NumSlots(); ++Slot) {
    SCOPED_TRACE(testing::Message() << "slot " << Slot);
    ASSERT_EQ(To.IsLive(Slot), From.IsLive(Slot));
    if (From.IsLive(Slot)) {
      EXPECT_EQ(To[Slot].Key.Value, From[Slot].Key.Value);
      EXPECT_EQ(To[Slot].Value.Value, From[Slot].Value.Value);
      EXPECT_EQ(To[Slot].NextInBucket, From[Slot].NextInBucket);
      EXPECT_EQ(To[Slot].BucketIndex, From[Slot].BucketIndex);
    } else {
      EXPECT_EQ(To.GetPrevFree(Slot), From.GetPrevFree(Slot));
      EXPECT_EQ(To.GetNextFree(Slot), From.GetNextFree(Slot));
    }
  }
  ExpectIntactChains(Copy, &HashCounted);
  // Holes are reused in the copied free list's order, 17 before 3.
  EXPECT_EQ(Copy.Add(500, 0), 17) << "the copied free list is used";
  EXPECT_EQ(Copy.Add(501, 0), 3);
  FCounted::Counts = {};
  Copy = Copy;
  EXPECT_EQ(FCounted::Counts.Constructed + FCounted::Counts.Destroyed, 0) << "self-assignment";
  Copy.Empty();
  Source.Empty();
  // Copy now holds 40 live pairs and Source 38, each pair two FCounted.
  EXPECT_EQ(FCounted::Counts.Destroyed, 2 * 40 + 2 * 38);
  // Balances the tallies so the fixture's Live check holds after these destructions.
  FCounted::Counts = {};
}

TEST_F(HashMapTest, EmptyDestroysAndFreesEverything) {
  FCountedMap Map;
  for (int32 Index = 0; Index < 200; ++Index) {
    Map.Add(Index, Index);
  }
  Map.Remove(FCounted(7));
  ASSERT_TRUE(Map.UsesHeapBuckets());
  ASSERT_TRUE(Map.GetSlots().GetFlags().UsesHeap());
  Map.Empty();
  EXPECT_EQ(FCounted::Counts.Live(), 0);
  EXPECT_EQ(Map.Num(), 0);
  // Empty leaves no buckets at all; the next Add starts over with one bucket and slot 0.
  EXPECT_EQ(Map.GetBucketCount(), 0);
  EXPECT_FALSE(Map.UsesHeapBuckets());
  EXPECT_FALSE(Map.GetSlots().GetFlags().UsesHeap());
  EXPECT_EQ(Map.GetSlots().NumSlots(), 0);
  EXPECT_EQ(Map.GetSlots().GetFirstFreeSlot(), -1);
  EXPECT_EQ(Map.GetSlots().GetFreeSlotCount(), 0);
  EXPECT_EQ(Map.Add(1, 1), 0);
  EXPECT_EQ(Map.GetBucketCount(), 1);
}

TEST_F(HashMapTest, InlineMapHoldsItsRoomWithoutHeap) {
  TInlineHashMap<uint32, uint32, 256> Map;
  // 256 ids fill the 256 inline slots without the flags or buckets leaving the inline storage.
  for (uint32 Id = 5000; Id < 5256; ++Id) {
    Map.Add(Id, Id);
  }
  EXPECT_EQ(Map.GetBucketCount(), 256);
  EXPECT_TRUE(Map.GetSlots().UsesInlineSlots());
  EXPECT_FALSE(Map.GetSlots().GetFlags().UsesHeap());
  EXPECT_FALSE(Map.UsesHeapBuckets());
  ExpectIntactChains(Map, [](uint32 Id) { return Id; });  // ids hash to themselves
  // The 257th element moves the slots to the heap; lookups still find the first and last ids.
  Map.Add(6000u, 1u);
  EXPECT_FALSE(Map.GetSlots().UsesInlineSlots());
  EXPECT_EQ(Map.Num(), 257);
  ASSERT_NE(Map.Find(5000u), nullptr);
  EXPECT_EQ(*Map.Find(5255u), 5255u);
}
