/*
 * Tests reading the 44-byte Vornhold header: a 2-byte magic stored low byte first, a signed 2-byte
 * version, a 16-byte IV, a 16-byte tag from offset 20 and an 8-byte payload size. ReadVornhold
 * runs ReadVornholdHeader over images from MakeVornholdImage and records the fault and the
 * reader's position. Unlike Quillhold, files too short for the header give InputError. The version
 * is checked before the rest of the header is read.
 */
#include "VornholdFileHeader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "StorageFileImages.h"
#include "StorageHeaderFaultPrinter.h"
#include "archives/MemoryReader.h"

namespace {
using enum EStorageHeaderFault;

struct FReadResult {
  FVornholdFileHeader Header;
  EStorageHeaderFault Fault = None;
  int64 Position = 0;
};

// Reads into a zeroed record: the read must set its own start values.
FReadResult ReadVornhold(const TArray<uint8>& Bytes) {
  FReadResult Result;
  FMemoryReader Reader(Bytes);
  Result.Fault = ReadVornholdHeader(Reader, Result.Header);
  Result.Position = Reader.GetPosition();
  return Result;
}
}  // namespace

TEST(VornholdFileHeaderTest, HeaderSizeIs44) {
  EXPECT_EQ(GetVornholdHeaderSize(), 44);
}

TEST(VornholdFileHeaderTest, ReadsAValidHeader) {
  const TArray<uint8> Bytes = MakeVornholdImage(0x1F8B, 2, 3, 47);
  const FReadResult Result = ReadVornhold(Bytes);
  ASSERT_EQ(Result.Fault, None);
  EXPECT_EQ(Result.Position, 44);
  EXPECT_EQ(Result.Header.Magic, 0x1F8B);
  EXPECT_EQ(Result.Header.Version, 2);
  EXPECT_EQ(Result.Header.IV[0], 1);
  EXPECT_EQ(Result.Header.IV[15], 16);
  // The tag starts after the magic, the version and the 16-byte IV: 2 + 2 + 16 = 20.
  EXPECT_EQ(std::memcmp(Result.Header.AuthTag, &Bytes[20], sizeof(Result.Header.AuthTag)), 0);
  EXPECT_EQ(Result.Header.PayloadSize, 3);
}

TEST(VornholdFileHeaderTest, FirstBytesAreTheMagicLowByteFirst) {
  const TArray<uint8> Bytes = MakeVornholdImage(VornholdFileMagic, 2, 0, 44);
  EXPECT_EQ(Bytes[0], 0x8B);
  EXPECT_EQ(Bytes[1], 0x1F);
}

TEST(VornholdFileHeaderTest, ChecksAndFaults) {
  struct FCase {
    const char* Name;
    TArray<uint8> Bytes;
    EStorageHeaderFault Fault;
  };
  // Versions up to 2 pass, compared as signed, so -1 passes and 3 does not. A 4-byte image with
  // version 3 gives VersionMismatch, not InputError. Rows with a negative version and a short file
  // or a payload past the end also expect VersionMismatch. Payload 5 needs 44 + 5 = 49 bytes, so
  // 44 bytes fail, while 45 bytes pass.
  const FCase Cases[] = {
      {"44 bytes, payload 0", MakeVornholdImage(0x1F8B, 2, 0, 44), None},
      {"44 bytes, payload 5", MakeVornholdImage(0x1F8B, 2, 5, 44), InputError},
      {"45 bytes, payload 5", MakeVornholdImage(0x1F8B, 2, 5, 45), None},
      {"version 0", MakeVornholdImage(0x1F8B, 0, 0, 44), None},
      {"version 1", MakeVornholdImage(0x1F8B, 1, 0, 44), None},
      {"version -1 passes as signed", MakeVornholdImage(0x1F8B, -1, 0, 44), None},
      {"version 3", MakeVornholdImage(0x1F8B, 3, 0, 44), VersionMismatch},
      {"negative version, file cut short", MakeVornholdImage(0x1F8B, -1, 0, 40), VersionMismatch},
      {"negative version, payload past the end", MakeVornholdImage(0x1F8B, -1, 5, 44),
       VersionMismatch},
      {"Quillhold magic", MakeQuillholdImage(0x789C, 1, 42, 0, 44), WrongMagic},
      {"zero magic", MakeVornholdImage(0, 2, 0, 44), WrongMagic},
      {"bytes swapped magic", MakeVornholdImage(0x8B1F, 2, 0, 44), WrongMagic},
      {"empty file", {}, InputError},
      {"only the magic", MakeVornholdImage(0x1F8B, 2, 0, 2), InputError},
      {"magic and version 3 only", MakeVornholdImage(0x1F8B, 3, 0, 4), VersionMismatch},
      {"41 bytes", MakeVornholdImage(0x1F8B, 2, 0, 41), InputError},
      {"42 bytes", MakeVornholdImage(0x1F8B, 2, 0, 42), InputError},
      {"43 bytes", MakeVornholdImage(0x1F8B, 2, 0, 43), InputError},
      {"ends after the IV", MakeVornholdImage(0x1F8B, 2, 0, 20), InputError},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const FReadResult Result = ReadVornhold(C.Bytes);
    EXPECT_EQ(Result.Fault, C.Fault);
    if (C.Fault == None) {
      // A successful read always stops at 44, even when the file is longer, as in the 45-byte row.
      EXPECT_EQ(Result.Position, 44);
    }
  }
}
