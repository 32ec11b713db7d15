// Proves that operator new and delete, in every form, reach the global allocator through the
// memory front in a program that merely links the runtime.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <thread>

#include "memory/Memory.h"
#include "memory/MemoryAllocator.h"

namespace {

// Stands in for the global allocator for the length of a test and passes everything on to it,
// noting what the test's own thread asks for.
class FCountingAllocator : public IMemoryAllocator {
 public:
  // Inner is read before the store below, so this object wraps the real allocator rather than
  // itself. Owner records the constructing thread, so allocations made by any other thread leave
  // the counts alone.
  FCountingAllocator() : Inner(RealAllocator()), Owner(std::this_thread::get_id()) {
    // From here the front hands each request to this object until the destructor puts Inner back.
    GlobalAllocator.store(this);
  }
  ~FCountingAllocator() override { GlobalAllocator.store(Inner); }

  // Forwards first and counts afterwards, for the owning thread only. A 24-byte plain new leaves
  // Allocations at 1, LastSize at 24 and LastAlignment at 0.
  void* Allocate(uint64 Size, uint32 Alignment) override {
    void* Ptr = Inner->Allocate(Size, Alignment);
    if (IsOwner()) {
      ++Seen.Allocations;
      Seen.LastSize = Size;
      Seen.LastAlignment = Alignment;
    }
    return Ptr;
  }
  // Passed on uncounted, so the counts cover Allocate and Release only.
  void* Reallocate(void* Ptr, uint64 Size, uint32 Alignment) override {
    return Inner->Reallocate(Ptr, Size, Alignment);
  }
  // LastReleased lets the test check that the pointer handed back is the one the matching new
  // returned.
  void Release(void* Ptr) override {
    if (IsOwner()) {
      ++Seen.Releases;
      Seen.LastReleased = Ptr;
    }
    Inner->Release(Ptr);
  }
  bool IsThreadSafe() const override { return true; }
  const TCHAR* GetAllocatorName() const override { return u"Counting"; }

  // Every Observe call builds a fresh allocator, so these start at zero for each observed body.
  struct FSeen {
    int Allocations = 0;
    int Releases = 0;
    uint64 LastSize = 0;
    uint32 LastAlignment = 0;
    void* LastReleased = nullptr;
  };

  // What Body asked of the front, with the counting allocator in place only while it runs.
  static FSeen Observe(const std::function<void()>& Body) {
    // The return value is copied from Seen before this local is destroyed, and its destructor then
    // restores the real allocator.
    FCountingAllocator Counting;
    Body();
    return Counting.Seen;
  }

 private:
  // Allocating and releasing one byte makes the front create the global allocator when none exists
  // yet, so the load that follows has something to forward to.
  static IMemoryAllocator* RealAllocator() {
    ::Release(::Allocate(1, 0));  // creates it if nothing has yet
    return GlobalAllocator.load();
  }
  bool IsOwner() const { return std::this_thread::get_id() == Owner; }
  IMemoryAllocator* Inner;
  std::thread::id Owner;
  FSeen Seen;
};

// Its 64-byte alignment makes a new expression for it pick the aligned operator new, which the
// last row expects as size 64 with alignment 64.
struct alignas(64) FOverAligned {
  char Bytes[64];
};

}  // namespace

// Each row pairs one allocation form with its matching delete, plus the size and alignment the
// front should receive. Plain forms expect alignment 0, and new of 0 bytes expects a 1-byte
// request.
TEST(GlobalNewDeleteTest, EveryFormGoesThroughTheFront) {
#if defined(QUARNEL_SANITIZED)
  GTEST_SKIP() << "the sanitizer owns operator new in this build";
#endif
  // The aligned rows capture this by reference; it lives alongside Cases, so the references hold
  // for the whole loop.
  const std::align_val_t A64{64};
  struct FCase {
    const char* Form;
    std::function<void*()> New;
    std::function<void(void*)> Delete;
    uint64 Size;
    uint32 Alignment;
  };
  const FCase Cases[] = {
      {"new", [] { return ::operator new(24); }, [](void* P) { ::operator delete(P); }, 24, 0},
      {"new[]", [] { return ::operator new[](40); }, [](void* P) { ::operator delete[](P); }, 40,
       0},
      {"new nothrow", [] { return ::operator new(8, std::nothrow); },
       [](void* P) { ::operator delete(P, std::nothrow); }, 8, 0},
      {"new[] nothrow", [] { return ::operator new[](8, std::nothrow); },
       [](void* P) { ::operator delete[](P, std::nothrow); }, 8, 0},
      {"sized delete", [] { return ::operator new(32); }, [](void* P) { ::operator delete(P, 32); },
       32, 0},
      {"sized delete[]", [] { return ::operator new[](32); },
       [](void* P) { ::operator delete[](P, 32); }, 32, 0},
      {"aligned new", [&] { return ::operator new(24, A64); },
       [&](void* P) { ::operator delete(P, A64); }, 24, 64},
      {"aligned new[]", [&] { return ::operator new[](24, A64); },
       [&](void* P) { ::operator delete[](P, A64); }, 24, 64},
      {"aligned sized delete", [&] { return ::operator new(128, A64); },
       [&](void* P) { ::operator delete(P, 128, A64); }, 128, 64},
      {"aligned sized delete[]", [&] { return ::operator new[](128, A64); },
       [&](void* P) { ::operator delete[](P, 128, A64); }, 128, 64},
      {"aligned nothrow", [&] { return ::operator new(8, A64, std::nothrow); },
       [&](void* P) { ::operator delete(P, A64, std::nothrow); }, 8, 64},
      {"aligned nothrow[]", [&] { return ::operator new[](8, A64, std::nothrow); },
       [&](void* P) { ::operator delete[](P, A64, std::nothrow); }, 8, 64},
      {"new of 0 bytes", [] { return ::operator new(0); }, [](void* P) { ::operator delete(P); }, 1,
       0},
      {"new expression, over-aligned", [] { return static_cast<void*>(new FOverAligned); },
       [](void* P) { delete static_cast<FOverAligned*>(P); }, 64, 64},
  };
  // Each form runs in its own Observe, so counts never carry from one row into the next.
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Form);
    void* Ptr = nullptr;
    const FCountingAllocator::FSeen Seen = FCountingAllocator::Observe([&] {
      Ptr = C.New();
      C.Delete(Ptr);
    });
    // One allocation and one release of the same pointer shows that both halves of the pair
    // reached the front.
    EXPECT_EQ(Seen.Allocations, 1);
    EXPECT_EQ(Seen.LastSize, C.Size);
    EXPECT_EQ(Seen.LastAlignment, C.Alignment);
    EXPECT_EQ(Seen.Releases, 1);
    EXPECT_EQ(Seen.LastReleased, Ptr);
  }
}

// The string's buffers are obtained inside the C++ runtime library, so the counts show that the
// replaced global operators also serve code compiled outside this program.
TEST(GlobalNewDeleteTest, StandardLibraryBuffersComeFromTheFront) {
#if defined(QUARNEL_SANITIZED)
  GTEST_SKIP() << "the sanitizer owns operator new in this build";
#endif
  const FCountingAllocator::FSeen Seen = FCountingAllocator::Observe([] {
    // Built inside the C++ runtime library, not in this program.
    std::string Text(100, 'x');
    Text.append(200, 'y');
  });
  // Two allocations: the 100-character buffer, then a larger one when appending 200 grows it to
  // 300. Two releases: the old buffer when it grows, and the new one when Text goes out of scope.
  EXPECT_EQ(Seen.Allocations, 2);
  EXPECT_EQ(Seen.Releases, 2);
}
