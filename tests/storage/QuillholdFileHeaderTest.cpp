/*
 * Tests reading and writing the Quillhold header, whose images place the magic at offset 0, the
 * version at 2, the header size at 4, a 12-byte IV at 6, a 16-byte tag at 18 and the payload size
 * at 34, for 42 bytes in all. ReadQuillhold runs ReadQuillholdHeader over an image from
 * MakeQuillholdImage and records the fault and where the reader stopped. The cases cover a header
 * size above 42, whose extra bytes are skipped, and the payload size measured against the file.
 * Writing follows the sequence the encryption needs: a placeholder header, the payload, then a
 * seek to 0 and the final header over the placeholder.
 */
#include "QuillholdFileHeader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "StorageFileImages.h"
#include "StorageHeaderFaultPrinter.h"
#include "archives/MemoryReader.h"
#include "archives/MemoryWriter.h"

namespace {
using enum EStorageHeaderFault;

struct FReadResult {
  FQuillholdFileHeader Header;
  EStorageHeaderFault Fault = None;
  int64 Position = 0;
};

// Reads into a record that starts as the placeholder: the read must set its own start values.
FReadResult ReadQuillhold(const TArray<uint8>& Bytes) {
  FReadResult Result;
  FMemoryReader Reader(Bytes);
  Result.Fault = ReadQuillholdHeader(Reader, Result.Header);
  // The archive position after the read, which on success must be the header size and not 42.
  Result.Position = Reader.GetPosition();
  return Result;
}
}  // namespace

TEST(QuillholdFileHeaderTest, FixedSizeIs42AndPlaceholderIsZero) {
  EXPECT_EQ(GetQuillholdHeaderSize(), 42);
  const FQuillholdFileHeader Placeholder;
  // Only the header size is nonzero in the placeholder, so a placeholder read back is not a
  // finished file.
  EXPECT_EQ(Placeholder.HeaderSize, 42);
  EXPECT_EQ(Placeholder.Magic, 0);
  EXPECT_EQ(Placeholder.Version, 0);
  EXPECT_EQ(Placeholder.PayloadSize, 0);
}

TEST(QuillholdFileHeaderTest, ChecksAndFaults) {
  struct FCase {
    const char* Name;
    TArray<uint8> Bytes;
    EStorageHeaderFault Fault;
    int64 Position;  // where a successful read leaves the archive
  };
  // The payload must fit after the header. 42 bytes with payload 5 gives 47 > 42 and InputError,
  // while 43 bytes with payload 1 fits. A header size below 42, negative, or beyond the file is
  // WrongHeaderSize. Version 0 gives InputError, distinct from the VersionMismatch of a version
  // above 1.
  const FCase Cases[] = {
      {"42 bytes, payload 0", MakeQuillholdImage(0x789C, 1, 42, 0, 42), None, 42},
      {"42 bytes, payload 5", MakeQuillholdImage(0x789C, 1, 42, 5, 42), InputError, 0},
      {"43 bytes, payload 1", MakeQuillholdImage(0x789C, 1, 42, 1, 43), None, 42},
      {"44 bytes, payload 2", MakeQuillholdImage(0x789C, 1, 42, 2, 44), None, 42},
      {"41 bytes", MakeQuillholdImage(0x789C, 1, 42, 0, 41), WrongHeaderSize, 0},
      {"version 0", MakeQuillholdImage(0x789C, 0, 42, 0, 42), InputError, 0},
      {"version 2", MakeQuillholdImage(0x789C, 2, 42, 0, 42), VersionMismatch, 0},
      {"version 0xFFFF", MakeQuillholdImage(0x789C, 0xFFFF, 42, 0, 42), VersionMismatch, 0},
      {"header size 41", MakeQuillholdImage(0x789C, 1, 41, 0, 60), WrongHeaderSize, 0},
      {"header size -1", MakeQuillholdImage(0x789C, 1, -1, 0, 60), WrongHeaderSize, 0},
      {"header size past the file", MakeQuillholdImage(0x789C, 1, 61, 0, 60), WrongHeaderSize, 0},
      {"header size 50, file of 50", MakeQuillholdImage(0x789C, 1, 50, 0, 50), None, 50},
      {"header size 50, payload 10", MakeQuillholdImage(0x789C, 1, 50, 10, 60), None, 50},
      {"Vornhold magic", MakeVornholdImage(0x1F8B, 2, 0, 44), WrongMagic, 0},
      {"bytes swapped magic", MakeQuillholdImage(0x9C78, 1, 42, 0, 42), WrongMagic, 0},
      // Below 42 bytes even the starting header size exceeds the file, and the header size is
      // judged before the version.
      {"empty file", {}, WrongHeaderSize, 0},
      {"only the magic", MakeQuillholdImage(0x789C, 1, 42, 0, 2), WrongHeaderSize, 0},
      {"magic and version 2 only", MakeQuillholdImage(0x789C, 2, 42, 0, 4), WrongHeaderSize, 0},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const FReadResult Result = ReadQuillhold(C.Bytes);
    EXPECT_EQ(Result.Fault, C.Fault);
    // Failing rows carry Position 0, which is never compared.
    if (C.Fault == None) {
      EXPECT_EQ(Result.Position, C.Position);
    }
  }
}

TEST(QuillholdFileHeaderTest, ReservedBytesAreSkipped) {
  // Header size 50 and file size 51: bytes 42 to 49 are reserved, and byte 50 is the first payload
  // byte, set to 0x5A below.
  TArray<uint8> Bytes = MakeQuillholdImage(0x789C, 1, 50, 1, 51);
  Bytes[50] = 0x5A;
  FQuillholdFileHeader Header;
  FMemoryReader Reader(Bytes);
  SerializeQuillholdHeader(Reader, Header);
  ASSERT_FALSE(Reader.HasError());
  EXPECT_EQ(Header.HeaderSize, 50);
  // The image's IV bytes run 1 to 12, so the last is 12.
  EXPECT_EQ(Header.IV[11], 12);
  EXPECT_EQ(std::memcmp(Header.AuthTag, &Bytes[18], sizeof(Header.AuthTag)), 0);
  uint8 FirstCiphertextByte = 0;
  Reader.SerializeBytes(&FirstCiphertextByte, 1);
  // Reading one more byte returns 0x5A, so the header read left the reader at offset 50, past the
  // reserved bytes.
  EXPECT_EQ(FirstCiphertextByte, 0x5A);
}

// The encryption writes a placeholder, the payload, then the final header over the placeholder.
TEST(QuillholdFileHeaderTest, PlaceholderThenFinalHeaderRoundTrips) {
  TArray<uint8> Bytes;
  FMemoryWriter Writer(Bytes);
  FQuillholdFileHeader Placeholder;
  SerializeQuillholdHeader(Writer, Placeholder);
  ASSERT_FALSE(Writer.HasError());
  TArray<uint8> ExpectedPlaceholder;
  ExpectedPlaceholder.SetNum(42);
  // The placeholder is 42 zero bytes except the low byte of the header size at offset 4.
  ExpectedPlaceholder[4] = 42;
  EXPECT_EQ(Bytes, ExpectedPlaceholder);

  uint8 Payload[3] = {0xA1, 0xA2, 0xA3};
  Writer.SerializeBytes(Payload, 3);
  TArray<uint8> Expected = MakeQuillholdImage(0x789C, 1, 42, 3, 42);
  FQuillholdFileHeader Final;
  Final.Magic = QuillholdFileMagic;
  Final.Version = QuillholdFileVersion;
  Final.PayloadSize = 3;
  // The IV and tag are copied from the image, so the rewritten header must equal its first 42
  // bytes exactly.
  std::memcpy(Final.IV, &Expected[6], sizeof(Final.IV));
  std::memcpy(Final.AuthTag, &Expected[18], sizeof(Final.AuthTag));
  Writer.SeekTo(0);
  SerializeQuillholdHeader(Writer, Final);
  ASSERT_FALSE(Writer.HasError());
  Expected.Append(Payload, 3);
  EXPECT_EQ(Bytes, Expected);

  const FReadResult Read = ReadQuillhold(Bytes);
  ASSERT_EQ(Read.Fault, None);
  EXPECT_EQ(std::memcmp(&Read.Header.IV, &Final.IV, sizeof(Final.IV)), 0);
  EXPECT_EQ(std::memcmp(&Read.Header.AuthTag, &Final.AuthTag, sizeof(Final.AuthTag)), 0);
  EXPECT_EQ(Read.Header.PayloadSize, 3);
}

TEST(QuillholdFileHeaderTest, WritingAShortHeaderSizeFails) {
  TArray<uint8> Bytes;
  FMemoryWriter Writer(Bytes);
  FQuillholdFileHeader Header;
  Header.HeaderSize = 41;
  SerializeQuillholdHeader(Writer, Header);
  EXPECT_TRUE(Writer.HasError());
  // Writing stops once the header size field is rejected: magic, version and header size make 6
  // bytes.
  EXPECT_EQ(Bytes.Num(), 6);
}
