// The scalable allocator behind the memory front: alignment, reallocation, sizes and statistics.
#include "memory/ScalableAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "memory/CrashTimeAllocator.h"
#include "memory/Memory.h"
#include "memory/OutputDevice.h"
#include "strings/Utf8Conversion.h"

namespace {

// Alignment must be nonzero; the callers here pass EffectiveAlignment, which per its test is at
// least 8.
bool IsAligned(const void* Ptr, uint32 Alignment) {
  return reinterpret_cast<uintptr_t>(Ptr) % Alignment == 0;
}

// Collects everything logged as one UTF-8 string, so DumpStats output can be compared whole.
class FCapturingOutput : public FOutputDevice {
 public:
  void Log(const TCHAR* Text) override { Lines += FUtf8TextBuffer(Text).Get(); }
  std::string Lines;
};

}  // namespace

TEST(ScalableAllocatorTest, EffectiveAlignment) {
  struct FCase {
    uint64 Size;
    uint32 Alignment;
    uint32 Expected;
  };
  // An alignment of 0 or below the minimum becomes 8 for blocks under 16 bytes and 16 from 16
  // bytes up. A larger request is kept: 100 bytes at 8 gives 16, and 24 bytes at 64 gives 64.
  const FCase Cases[] = {
      {1, 0, 8}, {15, 0, 8},   {16, 0, 16}, {24, 64, 64},
      {8, 4, 8}, {100, 8, 16}, {1, 32, 32}, {0, 0, 8},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    EXPECT_EQ(FScalableAllocator::EffectiveAlignment(C.Size, C.Alignment), C.Expected);
  }
}

TEST(ScalableAllocatorTest, FrontBlocksAreAlignedSizedAndKeptWhenMoved) {
  struct FCase {
    uint64 Size;
    uint32 Alignment;
    uint64 NewSize;
  };
  const FCase Cases[] = {
      {1, 0, 40}, {16, 0, 3}, {24, 64, 1000}, {4000, 0, 100000}, {100, 256, 10},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    // Allocated through the front, so the block belongs to the global allocator queried below.
    uint8* Block = static_cast<uint8*>(Allocate(C.Size, C.Alignment));
    ASSERT_NE(Block, nullptr);
    EXPECT_TRUE(IsAligned(Block, FScalableAllocator::EffectiveAlignment(C.Size, C.Alignment)));
    uint64 Usable = 0;
    EXPECT_TRUE(GlobalAllocator.load()->QueryAllocationSize(Block, Usable));
    EXPECT_GE(Usable, C.Size);
    // The pattern is the index times 7, wrapping at 256, so that the move can be checked byte by
    // byte.
    for (uint64 Index = 0; Index < C.Size; ++Index) {
      Block[Index] = uint8(Index * 7);
    }

    uint8* Moved = static_cast<uint8*>(Reallocate(Block, C.NewSize, C.Alignment));
    ASSERT_NE(Moved, nullptr);
    EXPECT_TRUE(IsAligned(Moved, FScalableAllocator::EffectiveAlignment(C.NewSize, C.Alignment)));
    // Only the shorter size survives a move: row 1 shrinks 16 bytes to 3 and checks 3.
    const uint64 Kept = C.Size < C.NewSize ? C.Size : C.NewSize;
    for (uint64 Index = 0; Index < Kept; ++Index) {
      ASSERT_EQ(Moved[Index], uint8(Index * 7)) << "byte " << Index;
    }
    Release(Moved);
  }
}

// A Reallocate of null allocates, and a Reallocate to 0 frees and returns null, both for the plain
// and the aligned path.
TEST(ScalableAllocatorTest, NullAndZeroSizesAllocateOrFreeWithoutReport) {
  Release(nullptr);
  void* Grown = Reallocate(nullptr, 40, 0);
  ASSERT_NE(Grown, nullptr);
  EXPECT_EQ(Reallocate(Grown, 0, 0), nullptr);

  void* Aligned = Allocate(100, 64);
  EXPECT_EQ(Reallocate(Aligned, 0, 64), nullptr);
  // Zero bytes is the one size for which null is an answer rather than a failure.
  EXPECT_EQ(Allocate(0, 0), nullptr);
}

// The Try forms return null instead of ending the process, and the original block keeps its
// contents on both the plain path and the aligned path (alignment 32).
TEST(ScalableAllocatorTest, TryFormsAnswerNullAndKeepTheBlock) {
  FScalableAllocator Allocator;
  const uint64 Huge = uint64(1) << 40;
  EXPECT_EQ(Allocator.TryAllocate(Huge, 0), nullptr);

  char* Block = static_cast<char*>(Allocator.Allocate(6, 0));
  std::memcpy(Block, "kept!", 6);
  EXPECT_EQ(Allocator.TryReallocate(Block, Huge, 0), nullptr);
  EXPECT_EQ(Allocator.TryReallocate(Block, Huge, 32), nullptr);
  EXPECT_STREQ(Block, "kept!");
  Allocator.Release(Block);
}

// Allocating first makes sure the global allocator exists before it and the crash-time allocator
// are checked.
TEST(ScalableAllocatorTest, IsTheGlobalAllocatorAndDescribesItself) {
  Release(Allocate(8, 0));
  IMemoryAllocator* Global = GlobalAllocator.load();
  ASSERT_NE(Global, nullptr);
  EXPECT_EQ(std::u16string(Global->GetAllocatorName()), u"TBB");
  EXPECT_TRUE(Global->IsThreadSafe());
  EXPECT_TRUE(Global->CheckHeap());
  EXPECT_EQ(Global->FitAllocationSize(1000, 0), 1000u);
  ASSERT_NE(GetProcessCrashTimeAllocator(), nullptr);

  FCapturingOutput Output;
  // Exec does not take stats, and DumpStats writes a single placeholder line.
  EXPECT_FALSE(Global->Exec(u"stats", Output));
  Global->DumpStats(Output);
  EXPECT_EQ(Output.Lines, "Allocator Stats for TBB: (not implemented)");
}
