/*
 * Tests FForwardingArchive, which wraps an inner archive it either refers to or owns. Bytes,
 * seeks, position, size, name and the innermost archive come from the inner archive. Flags set
 * through setters stay on the forwarder. Error state is shared across a whole chain: a forwarder
 * starts with the inner error, and an error raised on any member shows on all. Destroying one
 * forwarder keeps the others linked, and an owned inner archive is destroyed when its owner goes.
 */
#include "archives/ForwardingArchive.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "archives/MemoryReader.h"

namespace {
const TArray<uint8> TenBytes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Owns its inner archive through the base, as the archives that decrypt or encrypt a stream do.
class FOwningArchive : public FForwardingArchive {
 public:
  // Passes ownership of Inner to the base constructor and adds nothing else.
  explicit FOwningArchive(std::unique_ptr<FArchive> Inner) : FForwardingArchive(std::move(Inner)) {}
};

class FCountedReader : public FMemoryReader {
 public:
  // Each destruction adds one to the caller's counter, so a test can see whether the owner
  // destroyed it, and how often.
  explicit FCountedReader(int& InDestroyed) : FMemoryReader(TenBytes), Destroyed(InDestroyed) {}
  ~FCountedReader() override { ++Destroyed; }
  int& Destroyed;
};
}  // namespace

TEST(ForwardingArchiveTest, PassesOperationsToTheInnerArchive) {
  FMemoryReader Reader(TenBytes);
  // The forwarder reads from wherever the reader already stands, so it gets bytes 2 to 4 and both
  // positions become 5.
  Reader.SeekTo(2);
  FForwardingArchive Forward(Reader);

  EXPECT_TRUE(Forward.IsReading());
  EXPECT_EQ(Forward.GetDisplayName(), FWideString(u"FMemoryReader"));
  EXPECT_EQ(Forward.GetInnermostArchive(), &Reader);
  EXPECT_TRUE(Forward.IsForwardingFor(Reader));
  EXPECT_FALSE(Forward.IsForwardingFor(Forward));
  EXPECT_EQ(Forward.GetTotalSize(), 10);

  uint8 Read[3] = {};
  Forward.SerializeBytes(Read, 3);
  EXPECT_EQ(Read[0], 2);
  EXPECT_EQ(Read[2], 4);
  EXPECT_EQ(Reader.GetPosition(), 5);
  EXPECT_EQ(Forward.GetPosition(), 5);

  Forward.SeekTo(10);
  EXPECT_EQ(Reader.GetPosition(), 10);
  EXPECT_TRUE(Forward.IsAtEnd());
  EXPECT_TRUE(Forward.CloseArchive());
}

TEST(ForwardingArchiveTest, SettersActOnItsOwnState) {
  FMemoryReader Reader(TenBytes);
  FForwardingArchive Forward(Reader);
  // The forwarder's own flags start equal to the reader's, since IsReading was true above, but
  // after this they are its own. The reader neither becomes a writer nor changes from version 520,
  // and it keeps reading after Forward.ResetState.
  Forward.SetIsWriting(true);
  Forward.SetPackageVersion(9);
  EXPECT_TRUE(Forward.IsWriting());
  EXPECT_FALSE(Reader.IsWriting());
  EXPECT_EQ(Reader.GetPackageVersion(), 520);

  Forward.ResetState();
  EXPECT_FALSE(Forward.IsReading());
  EXPECT_TRUE(Reader.IsReading());
}

TEST(ForwardingArchiveTest, StartsWithTheInnerError) {
  FMemoryReader Reader(TenBytes);
  Reader.RaiseError();
  FForwardingArchive Forward(Reader);
  EXPECT_TRUE(Forward.HasError());
}

// Two forwarding archives over a reader, either stacked (Second wraps First) or side by side
// (both wrap the reader). An error raised anywhere shows on all three.
TEST(ForwardingArchiveTest, ErrorSpreadsOverTheWholeChain) {
  enum class ERaise { ReaderFails, OnReader, OnFirst, OnSecond };
  const ERaise Places[] = {ERaise::ReaderFails, ERaise::OnReader, ERaise::OnFirst,
                           ERaise::OnSecond};
  // Each place an error can start is tried on a stacked chain and on two siblings.
  for (bool bStacked : {true, false}) {
    for (ERaise Place : Places) {
      SCOPED_TRACE(testing::Message() << (bStacked ? "stacked" : "side by side") << ", place "
                                      << static_cast<int>(Place));
      FMemoryReader Reader(TenBytes);
      FForwardingArchive First(Reader);
      // The cast gives both branches the type FArchive&, so the conditional can pick First or the
      // reader.
      FForwardingArchive Second(bStacked ? static_cast<FArchive&>(First) : Reader);
      uint8 Sink[11];
      switch (Place) {
        case ERaise::ReaderFails:
          // Eleven bytes from a ten-byte reader makes the reader itself fail, with no explicit
          // RaiseError.
          Second.SerializeBytes(Sink, 11);
          break;
        case ERaise::OnReader:
          Reader.RaiseError();
          break;
        case ERaise::OnFirst:
          First.RaiseError();
          break;
        case ERaise::OnSecond:
          Second.RaiseError();
          break;
      }
      EXPECT_TRUE(Reader.HasError());
      EXPECT_TRUE(First.HasError());
      EXPECT_TRUE(Second.HasError());
    }
  }
}

TEST(ForwardingArchiveTest, DestroyingOneLeavesTheOtherLinked) {
  struct FCase {
    const char* Name;
    bool bStacked;
    bool bDestroySecond;
  };
  const FCase Cases[] = {
      {"stacked, front destroyed", true, true},
      {"side by side, newer destroyed", false, true},
      {"side by side, older destroyed", false, false},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    FMemoryReader Reader(TenBytes);
    auto First = std::make_unique<FForwardingArchive>(Reader);
    auto Second =
        std::make_unique<FForwardingArchive>(C.bStacked ? static_cast<FArchive&>(*First) : Reader);
    FForwardingArchive* Survivor = C.bDestroySecond ? First.get() : Second.get();
    (C.bDestroySecond ? Second : First).reset();

    // The error is raised after the destruction, so this checks that the survivor is still linked,
    // not just that it copied an earlier error.
    Reader.RaiseError();
    EXPECT_TRUE(Survivor->HasError());
  }
}

TEST(ForwardingArchiveTest, OwnedInnerIsDestroyedAfterUnlinking) {
  int Destroyed = 0;
  {
    FOwningArchive Owner(std::make_unique<FCountedReader>(Destroyed));
    FForwardingArchive Front(Owner);
    uint8 Byte = 0;
    Front.SerializeBytes(&Byte, 1);
    EXPECT_EQ(Owner.GetPosition(), 1);
  }
  EXPECT_EQ(Destroyed, 1);
}
