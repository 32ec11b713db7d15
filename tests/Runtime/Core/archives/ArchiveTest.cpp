/*
 * Tests the base FArchive: its defaults, its error flag, and the custom-version table. Through
 * FMemoryWriter and FMemoryReader round trips, they also test the byte layouts of plain integers,
 * packed integers and bit fields, and they check that object-reference transfers end the process.
 * FStubArchive lets a test choose the position and total size that IsAtEnd reads. FBareArchive
 * keeps every other default of the base.
 */
#include "archives/Archive.h"

#include <gtest/gtest.h>

#include "archives/MemoryReader.h"
#include "archives/MemoryWriter.h"

namespace {
// Only what the base cannot default: bytes go nowhere, and position and size are set by the test.
class FStubArchive : public FArchive {
 public:
  void SerializeBytes(void*, int64) override {}
  int64 GetPosition() override { return Position; }
  int64 GetTotalSize() override { return TotalSize; }
  // Starts at -1, the same value the base reports for both position and size.
  int64 Position = -1;
  int64 TotalSize = -1;
};

class FBareArchive : public FArchive {
 public:
  void SerializeBytes(void*, int64) override {}
};
}  // namespace

TEST(ArchiveTest, DefaultsOfTheBase) {
  FBareArchive Ar;
  FBareArchive Other;
  EXPECT_FALSE(Ar.IsReading());
  EXPECT_FALSE(Ar.IsWriting());
  EXPECT_FALSE(Ar.IsPersistent());
  EXPECT_FALSE(Ar.HasError());
  EXPECT_EQ(Ar.GetInnermostArchive(), &Ar);
  EXPECT_EQ(Ar.GetDisplayName(), FWideString(u"FArchive"));
  EXPECT_EQ(Ar.GetPosition(), -1);
  EXPECT_EQ(Ar.GetTotalSize(), -1);
  // A bare archive counts as forwarding for itself, while a forwarding archive does not.
  EXPECT_TRUE(Ar.IsForwardingFor(Ar));
  EXPECT_FALSE(Ar.IsForwardingFor(Other));
  // The base ReadAhead reports success whatever range it is asked for.
  EXPECT_TRUE(Ar.ReadAhead(0, 1024));
  EXPECT_EQ(Ar.GetPackageVersion(), 520);
  EXPECT_EQ(Ar.GetLicenseeVersion(), 0);
  EXPECT_EQ(Ar.GetCustomVersions().Num(), 0);
  EXPECT_TRUE(Ar.CloseArchive());
}

// IsAtEnd is true only when a position is known and has reached or passed the size. Both -1 gives
// false even though -1 >= -1, and 11 of 10 counts as the end.
TEST(ArchiveTest, IsAtEndNeedsAPosition) {
  struct FCase {
    int64 Position;
    int64 TotalSize;
    bool bExpected;
  };
  const FCase Cases[] = {
      {-1, -1, false}, {-1, 10, false}, {9, 10, false}, {10, 10, true}, {11, 10, true},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "position " << C.Position << " size " << C.TotalSize);
    FStubArchive Ar;
    Ar.Position = C.Position;
    Ar.TotalSize = C.TotalSize;
    EXPECT_EQ(Ar.IsAtEnd(), C.bExpected);
  }
}

TEST(ArchiveTest, ErrorIsStickyUntilResetState) {
  FBareArchive Ar;
  Ar.SetIsReading(true);
  Ar.SetPackageVersion(7);
  Ar.RaiseError();
  EXPECT_TRUE(Ar.HasError());
  // A raised error makes CloseArchive report failure, and FlushArchive does not clear it.
  EXPECT_FALSE(Ar.CloseArchive());
  Ar.FlushArchive();
  EXPECT_TRUE(Ar.HasError());

  // ResetState drops the error, the reading flag and the package version, which goes back to the
  // default 520.
  Ar.ResetState();
  EXPECT_FALSE(Ar.HasError());
  EXPECT_FALSE(Ar.IsReading());
  EXPECT_EQ(Ar.GetPackageVersion(), 520);
}

TEST(ArchiveTest, CustomVersionsAreDroppedOnRefresh) {
  FBareArchive Ar;
  FCustomVersionTable Table;
  Table.SetVersion(FCustomVersionKey{{1, 2, 3, 4}}, 5);
  // Setting a key a second time replaces its version instead of adding a row, so the count stays 1
  // and the version is 6.
  Table.SetVersion(FCustomVersionKey{{1, 2, 3, 4}}, 6);
  Ar.SetCustomVersions(Table);
  ASSERT_EQ(Ar.GetCustomVersions().Num(), 1);
  EXPECT_EQ(Ar.GetCustomVersions().Find(FCustomVersionKey{{1, 2, 3, 4}})->Version, 6);

  Ar.ResetCustomVersions();
  EXPECT_EQ(Ar.GetCustomVersions().Num(), 0);
}

// Each integer is written low byte first. For example, int8 -2 gives FE, 0x1F8B gives 8B 1F, and
// 0x01020304 gives 04 03 02 01. SerializeUInt32 writes the same four bytes as operator<<. The
// whole stream is 1+2+2+4+8+8+4 = 29 bytes.
TEST(ArchiveTest, IntegersTravelLittleEndian) {
  TArray<uint8> Bytes;
  FMemoryWriter Writer(Bytes);
  int8 I8 = -2;
  uint16 U16 = 0x1F8B;
  int16 I16 = -2;
  uint32 U32 = 0x01020304;
  int64 I64 = 0x0102030405060708;
  uint64 U64 = 0xFFFFFFFFFFFFFFFE;
  Writer << I8 << U16 << I16 << U32 << I64 << U64;
  Writer.SerializeUInt32(U32);
  const TArray<uint8> Expected = {0xFE, 0x8B, 0x1F, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x08,
                                  0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF,
                                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(Bytes, Expected);

  FMemoryReader Reader(Bytes);
  int8 RI8 = 0;
  uint16 RU16 = 0;
  int16 RI16 = 0;
  uint32 RU32 = 0;
  int64 RI64 = 0;
  uint64 RU64 = 0;
  uint32 RU32Again = 0;
  Reader << RI8 << RU16 << RI16 << RU32 << RI64 << RU64;
  Reader.SerializeUInt32(RU32Again);
  EXPECT_FALSE(Reader.HasError());
  EXPECT_EQ(RI8, I8);
  EXPECT_EQ(RU16, U16);
  EXPECT_EQ(RI16, I16);
  EXPECT_EQ(RU32, U32);
  EXPECT_EQ(RI64, I64);
  EXPECT_EQ(RU64, U64);
  EXPECT_EQ(RU32Again, U32);
}

// Four bytes are needed but only one is there, so the read fails and leaves the destination as it
// was.
TEST(ArchiveTest, FailedIntegerReadKeepsTheValue) {
  const TArray<uint8> Bytes = {0x01};
  FMemoryReader Reader(Bytes);
  uint32 Value = 0xAABBCCDD;
  Reader << Value;
  EXPECT_TRUE(Reader.HasError());
  EXPECT_EQ(Value, 0xAABBCCDDu);
}

// Each byte holds seven value bits shifted left by one, and its low bit says another byte follows.
// For example, 300 gives (300 & 0x7F)<<1 | 1 = 0x59, then (300>>7)<<1 = 0x04. 0xFFFFFFFF gives
// four bytes of 0xFF and then its top four bits, 0xF<<1 = 0x1E.
TEST(ArchiveTest, PackedUInt32RoundTrips) {
  struct FCase {
    uint32 Value;
    TArray<uint8> Bytes;
  };
  const FCase Cases[] = {
      {0, {0x00}},
      {127, {0xFE}},
      {128, {0x01, 0x02}},
      {300, {0x59, 0x04}},
      {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x1E}},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "value " << C.Value);
    TArray<uint8> Bytes;
    FMemoryWriter Writer(Bytes);
    uint32 Value = C.Value;
    Writer.SerializePackedUInt32(Value);
    EXPECT_EQ(Bytes, C.Bytes);

    FMemoryReader Reader(Bytes);
    // The seed differs from every case, so a read that writes nothing would show.
    uint32 Read = 12345;
    Reader.SerializePackedUInt32(Read);
    EXPECT_EQ(Read, C.Value);
    EXPECT_FALSE(Reader.HasError());
    // The reader uses up exactly the bytes the writer produced.
    EXPECT_TRUE(Reader.IsAtEnd());
  }
}

TEST(ArchiveTest, PackedUInt32RejectsBadInput) {
  struct FCase {
    const char* Name;
    TArray<uint8> Bytes;
    int64 ExpectedPosition;
  };
  const FCase Cases[] = {
      // Reading on would shift past 32 bits; the fifth byte is the last one looked at.
      {"six continuation bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, 5},
      {"truncated", {0x01}, 1},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    FMemoryReader Reader(C.Bytes);
    uint32 Value = 0;
    Reader.SerializePackedUInt32(Value);
    EXPECT_TRUE(Reader.HasError());
    EXPECT_EQ(Reader.GetPosition(), C.ExpectedPosition);
  }
}

// A bit count that is not a multiple of eight still uses whole bytes, so 12 bits take two. The
// read clears the unused high four bits, turning 0xFF into 0x0F, while the write passes 0xFF
// through unchanged.
TEST(ArchiveTest, BitFieldClearsUnusedHighBitsWhenReading) {
  const TArray<uint8> Bytes = {0xAB, 0xFF, 0x77};
  FMemoryReader Reader(Bytes);
  uint8 Field[2] = {0, 0};
  Reader.SerializeBitField(Field, 12);
  EXPECT_EQ(Reader.GetPosition(), 2);
  EXPECT_EQ(Field[0], 0xAB);
  EXPECT_EQ(Field[1], 0x0F);

  uint8 Whole = 0;
  Reader.SerializeBitField(&Whole, 8);
  EXPECT_EQ(Whole, 0x77);

  TArray<uint8> Written;
  FMemoryWriter Writer(Written);
  uint8 Source[2] = {0xAB, 0xFF};
  Writer.SerializeBitField(Source, 12);
  EXPECT_EQ(Written, (TArray<uint8>{0xAB, 0xFF}));
}

// On a plain FArchive, each object-reference transfer exits with code 1. The output is a
// FatalError line with file and line, then the message for that kind of reference.
TEST(ArchiveDeathTest, ObjectReferenceTransfersAreFatal) {
  struct FCase {
    const char* Message;
    void (*Transfer)(FArchive&, void*);
  };
  const FCase Cases[] = {
      {"FArchive does not support weak object reference serialization. Use an object-aware "
       "archive instead.",
       [](FArchive& Ar, void* Value) {
         Ar.SerializeWeakObjectReference(*static_cast<FWeakObjectReference*>(Value));
       }},
      {"FArchive does not support soft object path serialization. Use an object-aware archive "
       "instead.",
       [](FArchive& Ar, void* Value) {
         Ar.SerializeSoftObjectPath(*static_cast<FSoftObjectPath*>(Value));
       }},
      {"FArchive does not support soft object reference serialization. Use an object-aware "
       "archive instead.",
       [](FArchive& Ar, void* Value) {
         Ar.SerializeSoftObjectReference(*static_cast<FSoftObjectReference*>(Value));
       }},
      {"FArchive does not support lazy object reference serialization. Use an object-aware "
       "archive instead.",
       [](FArchive& Ar, void* Value) {
         Ar.SerializeLazyObjectReference(*static_cast<FLazyObjectReference*>(Value));
       }},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Message);
    FBareArchive Ar;
    alignas(16) unsigned char Storage[16] = {};
    // \\w for the digits: Windows builds of GoogleTest take no bracket expressions.
    EXPECT_EXIT(C.Transfer(Ar, Storage), testing::ExitedWithCode(1),
                std::string("FatalError \\[File:.*\\] \\[Line: \\w+\\] \n") + C.Message);
  }
}
