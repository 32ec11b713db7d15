// THashMap: key/value pairs in a slot array, chained through power-of-two hash buckets, and
// TInlineHashMap, the same with room for its first elements inside the object.
#pragma once

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "CoreTypes.h"
#include "containers/Array.h"
#include "containers/SlotArray.h"

// How a key type hashes and compares. Integer keys hash to themselves; the wide-string
// specialisation (ASCII case ignored) sits beside FWideString.
template <typename K, typename Enable = void>
struct TMapKeyFuncs;

template <typename K>
struct TMapKeyFuncs<K, std::enable_if_t<std::is_integral_v<K>>> {
  static uint32 GetHash(K Key) { return static_cast<uint32>(Key); }
  static bool Matches(K A, K B) { return A == B; }
};

// Buckets for LiveCount live elements: 1 below 4, else the smallest power of two >= n / 2 + 8.
constexpr int32 HashBucketsFor(int32 LiveCount) {
  if (LiveCount < 4) {
    return 1;
  }
  int32 Count = 1;
  while (Count < LiveCount / 2 + 8) {
    Count <<= 1;
  }
  return Count;
}

// The bucket count follows HashBucketsFor and never shrinks. Adding a key that is present replaces
// the pair in its slot. InlineCount elements, with their flags and the buckets they need, live
// inside the object; a map without (InlineCount 0) keeps 4 flag words and 1 bucket inside. Keys and
// values are relocated by plain byte copies, like every array element.
template <typename K, typename V, typename KeyFuncs = TMapKeyFuncs<K>, int32 InlineCount = 0>
class THashMap {
 public:
  struct FElement {
    K Key;
    V Value;
    int32 NextInBucket;
    int32 BucketIndex;
  };

 private:
  static constexpr int32 InlineFlagWords = InlineCount > 128 ? (InlineCount + 31) / 32 : 4;
  static constexpr int32 InlineBuckets = HashBucketsFor(InlineCount);
  using FSlots = TSlotArray<FElement, InlineCount, InlineFlagWords>;

 public:
  THashMap() = default;
  THashMap(const THashMap& Other) { *this = Other; }

  // An identical copy, slot for slot: indices, chains and holes match the source.
  THashMap& operator=(const THashMap& Other) {
    if (this != &Other) {
      BucketCount = Other.BucketCount;
      Buckets.Empty(BucketCount);
      Buckets.Append(Other.Buckets.GetData(), Other.Buckets.Num());
      Elements = Other.Elements;
    }
    return *this;
  }

  int32 Num() const { return Elements.NumLive(); }
  int32 GetBucketCount() const { return BucketCount; }
  int32 GetBucketHead(int32 Bucket) const { return Buckets[Bucket]; }
  bool UsesHeapBuckets() const { return !Buckets.UsesInlineArea(); }
  const FSlots& GetSlots() const { return Elements; }

  // Stores the pair; an equal key already present is replaced (later key text and value win).
  // Returns the slot that holds the pair.
  template <typename KeyArg, typename ValueArg>
  int32 Add(KeyArg&& Key, ValueArg&& Value) {
    const int32 Slot = Elements.ReserveSlot();
    FElement* Element = new (Elements.GetSlotMemory(Slot))
        FElement{K(std::forward<KeyArg>(Key)), V(std::forward<ValueArg>(Value)), -1, -1};
    return AddOrReplace(Slot, KeyFuncs::GetHash(Element->Key));
  }

  // Links the element the caller constructed in reserved slot Slot (NextInBucket -1), or moves
  // its pair over an element with an equal key and frees Slot. Returns the slot of the pair.
  int32 AddOrReplace(int32 Slot, uint32 Hash) {
    FElement& New = Elements[Slot];
    if (Elements.NumLive() != 1) {
      for (int32 Other = Buckets[Hash & (BucketCount - 1)]; Other != -1;
           Other = Elements[Other].NextInBucket) {
        FElement& Existing = Elements[Other];
        if (KeyFuncs::Matches(Existing.Key, New.Key)) {
          // The later key text and value take the earlier pair's place; its chain links stay.
          Existing.Key.~K();
          Existing.Value.~V();
          std::memcpy(static_cast<void*>(&Existing.Key), static_cast<const void*>(&New.Key),
                      sizeof(K));
          std::memcpy(static_cast<void*>(&Existing.Value), static_cast<const void*>(&New.Value),
                      sizeof(V));
          Elements.FreeSlot(Slot);
          return Other;
        }
      }
    }
    const int32 Wanted = HashBucketsFor(Elements.NumLive());
    if (BucketCount < Wanted) {
      BucketCount = Wanted;
      RebuildBuckets();
    } else {
      LinkSlot(Slot, Hash);
    }
    return Slot;
  }

  int32 FindSlot(const K& Key) const {
    if (Elements.NumLive() == 0) {
      return -1;
    }
    for (int32 Slot = Buckets[KeyFuncs::GetHash(Key) & (BucketCount - 1)]; Slot != -1;
         Slot = Elements[Slot].NextInBucket) {
      if (KeyFuncs::Matches(Elements[Slot].Key, Key)) {
        return Slot;
      }
    }
    return -1;
  }

  V* Find(const K& Key) {
    const int32 Slot = FindSlot(Key);
    return Slot == -1 ? nullptr : &Elements[Slot].Value;
  }
  const V* Find(const K& Key) const {
    const int32 Slot = FindSlot(Key);
    return Slot == -1 ? nullptr : &Elements[Slot].Value;
  }
  bool Contains(const K& Key) const { return FindSlot(Key) != -1; }

  // Unlinks and destroys the element in a live slot; the slot becomes the first hole.
  void RemoveSlot(int32 Slot) {
    int32* Link = &Buckets[Elements[Slot].BucketIndex];
    while (*Link != Slot) {
      Link = &Elements[*Link].NextInBucket;
    }
    *Link = Elements[Slot].NextInBucket;
    Elements.DestroyAndFree(Slot);
  }

  bool Remove(const K& Key) {
    const int32 Slot = FindSlot(Key);
    if (Slot != -1) {
      RemoveSlot(Slot);
    }
    return Slot != -1;
  }

  // Destroys every element and frees slots, flags and buckets.
  void Empty() {
    Elements.Empty();
    Buckets.Empty();
    BucketCount = 0;
  }

  // Live elements in ascending slot order.
  template <typename MapType, typename ElementType>
  class TIterator {
   public:
    TIterator(MapType& InMap, int32 InSlot) : Map(InMap), Slot(InSlot) { SkipHoles(); }
    ElementType& operator*() const { return Map.Elements[Slot]; }
    ElementType* operator->() const { return &Map.Elements[Slot]; }
    TIterator& operator++() {
      ++Slot;
      SkipHoles();
      return *this;
    }
    bool operator!=(const TIterator& Other) const { return Slot != Other.Slot; }
    int32 GetSlot() const { return Slot; }

   private:
    void SkipHoles() {
      while (Slot < Map.Elements.NumSlots() && !Map.Elements.IsLive(Slot)) {
        ++Slot;
      }
    }
    MapType& Map;
    int32 Slot;
  };
  using FIterator = TIterator<THashMap, FElement>;
  using FConstIterator = TIterator<const THashMap, const FElement>;

  FIterator begin() { return FIterator(*this, 0); }
  FIterator end() { return FIterator(*this, Elements.NumSlots()); }
  FConstIterator begin() const { return FConstIterator(*this, 0); }
  FConstIterator end() const { return FConstIterator(*this, Elements.NumSlots()); }

 private:
  void LinkSlot(int32 Slot, uint32 Hash) {
    FElement& Element = Elements[Slot];
    Element.BucketIndex = static_cast<int32>(Hash & static_cast<uint32>(BucketCount - 1));
    Element.NextInBucket = Buckets[Element.BucketIndex];
    Buckets[Element.BucketIndex] = Slot;
  }

  // Sizes the buckets exactly for BucketCount and relinks every live slot in ascending order, so
  // higher slots come first within a bucket.
  void RebuildBuckets() {
    Buckets.Empty(BucketCount);
    if (BucketCount == 0) {
      return;
    }
    Buckets.AddUninitialized(BucketCount);
    for (int32 Index = 0; Index < BucketCount; ++Index) {
      Buckets[Index] = -1;
    }
    for (int32 Slot = 0; Slot < Elements.NumSlots(); ++Slot) {
      if (Elements.IsLive(Slot)) {
        LinkSlot(Slot, KeyFuncs::GetHash(Elements[Slot].Key));
      }
    }
  }

  FSlots Elements;
  TInlineArray<int32, InlineBuckets> Buckets;
  int32 BucketCount = 0;
};

// A map whose first InlineCount elements need no heap.
template <typename K, typename V, int32 InlineCount>
using TInlineHashMap = THashMap<K, V, TMapKeyFuncs<K>, InlineCount>;
