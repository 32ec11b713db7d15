// THashMap: key/value pairs in a slot array, chained through power-of-two hash buckets.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "CoreTypes.h"
#include "containers/ArrayBase.h"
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

// Buckets: 1 for fewer than 4 live elements, else the smallest power of two >= n / 2 + 8.
// The count never shrinks. Adding a key that is present replaces the pair in its slot.
template <typename K, typename V, typename KeyFuncs = TMapKeyFuncs<K>>
class THashMap {
 public:
  struct FElement {
    K Key;
    V Value;
    int32 NextInBucket;
    int32 BucketIndex;
  };

  THashMap() = default;
  THashMap(const THashMap& Other) { *this = Other; }
  ~THashMap() { FreeBuckets(); }

  // An identical copy, slot for slot: indices, chains and holes match the source.
  THashMap& operator=(const THashMap& Other) {
    if (this != &Other) {
      FreeBuckets();
      BucketCount = Other.BucketCount;
      AllocateBuckets();
      for (int32 Index = 0; Index < BucketCount; ++Index) {
        Buckets()[Index] = Other.Buckets()[Index];
      }
      Elements = Other.Elements;
    }
    return *this;
  }

  int32 Num() const { return Elements.NumLive(); }
  int32 GetBucketCount() const { return BucketCount; }
  int32 GetBucketHead(int32 Bucket) const { return Buckets()[Bucket]; }
  const TSlotArray<FElement>& GetSlots() const { return Elements; }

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
      for (int32 Other = Buckets()[Hash & (BucketCount - 1)]; Other != -1;
           Other = Elements[Other].NextInBucket) {
        FElement& Existing = Elements[Other];
        if (KeyFuncs::Matches(Existing.Key, New.Key)) {
          Existing.Key = std::move(New.Key);
          Existing.Value = std::move(New.Value);
          Elements.DestroyAndFree(Slot);
          return Other;
        }
      }
    }
    const int32 Wanted = BucketsFor(Elements.NumLive());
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
    for (int32 Slot = Buckets()[KeyFuncs::GetHash(Key) & (BucketCount - 1)]; Slot != -1;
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
    int32* Link = &Buckets()[Elements[Slot].BucketIndex];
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
    FreeBuckets();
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
  static int32 BucketsFor(int32 LiveCount) {
    if (LiveCount < 4) {
      return 1;
    }
    int32 Count = 1;
    while (Count < LiveCount / 2 + 8) {
      Count <<= 1;
    }
    return Count;
  }

  int32* Buckets() { return HeapBuckets ? HeapBuckets : &InlineBucket; }
  const int32* Buckets() const { return HeapBuckets ? HeapBuckets : &InlineBucket; }

  void LinkSlot(int32 Slot, uint32 Hash) {
    FElement& Element = Elements[Slot];
    Element.BucketIndex = static_cast<int32>(Hash & static_cast<uint32>(BucketCount - 1));
    Element.NextInBucket = Buckets()[Element.BucketIndex];
    Buckets()[Element.BucketIndex] = Slot;
  }

  void RebuildBuckets() {
    FreeBuckets();
    if (BucketCount == 0) {
      return;
    }
    AllocateBuckets();
    for (int32 Index = 0; Index < BucketCount; ++Index) {
      Buckets()[Index] = -1;
    }
    for (int32 Slot = 0; Slot < Elements.NumSlots(); ++Slot) {
      if (Elements.IsLive(Slot)) {
        LinkSlot(Slot, KeyFuncs::GetHash(Elements[Slot].Key));
      }
    }
  }

  void AllocateBuckets() {
    if (BucketCount > 1) {
      HeapBuckets =
          static_cast<int32*>(FArrayCapacity::Resize(nullptr, BucketCount, sizeof(int32)));
    }
  }

  void FreeBuckets() {
    HeapBuckets = static_cast<int32*>(FArrayCapacity::Resize(HeapBuckets, 0, sizeof(int32)));
    InlineBucket = -1;
  }

  TSlotArray<FElement> Elements;
  int32 InlineBucket = -1;
  int32* HeapBuckets = nullptr;
  int32 BucketCount = 0;
};
