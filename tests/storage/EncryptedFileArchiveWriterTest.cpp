// Encrypting writes: ciphertext and tag as the cipher gives them, the empty message, encryption in
// place, the order of finalisation and tag, and a round trip through the reader.
#include <gtest/gtest.h>

#include <vector>

#include "CryptoContext.h"
#include "EncryptedFileArchiveReader.h"
#include "EncryptedFileArchiveWriter.h"
#include "WycheproofVectors.h"
#include "archives/MemoryReader.h"
#include "archives/MemoryWriter.h"

namespace {

// Copies the array into the FBytes type of the test vector fields, so EXPECT_EQ can compare the
// writer's output with them directly.
FBytes ToBytes(const TArray<uint8>& Array) {
  return FBytes(Array.begin(), Array.end());
}

// A writer whose inner memory archive fills FileBytes.
struct FWriterSetup {
  // FileBytes is declared before Writer, so it is built first and destroyed last, and the memory
  // writer inside Writer never outlives the array it fills.
  TArray<uint8> FileBytes;
  std::unique_ptr<FEncryptedFileArchiveWriter> Writer;

  FWriterSetup(const FBytes& Key, const FBytes& Iv) {
    FCryptoContext Context;
    std::unique_ptr<IStreamEncryptor> Encryptor =
        Context.CreateGcmEncryptor(ViewOf(Key), ViewOf(Iv));
    std::unique_ptr<FArchive> Inner = std::make_unique<FMemoryWriter>(FileBytes);
    // The factory takes Inner and Encryptor as unique_ptr lvalues. TakesOwnershipOnlyOnSuccess
    // shows it empties them only when it returns a writer, so callers check Writer against nullptr
    // before using it.
    Writer = CreateEncryptedFileArchiveWriter(Inner, Encryptor);
  }
};

// The buffer is sized from GetTagLength, and success is expected, so callers must finalise first.
// TagOnlyOnceFinalized shows ProduceAuthTag refuses before that.
FBytes TagOf(FEncryptedFileArchiveWriter& Writer) {
  TArray<uint8> Tag;
  Tag.SetNum(Writer.GetTagLength());
  EXPECT_TRUE(Writer.ProduceAuthTag(Tag));
  return ToBytes(Tag);
}

}  // namespace

TEST(EncryptedFileArchiveWriterTest, WritesTheVectorCiphertextAndTag) {
  std::vector<FAesGcmVector> Vectors;
  ASSERT_TRUE(LoadAesGcmVectors(Vectors));
  // tcId 93: the empty message, whose tag is the only output; tcId 115: 513 bytes.
  struct FCase {
    int32 TcId;
    std::vector<int64> Writes;
  };
  // Each message is written whole and also split, and the ciphertext must match the vector either
  // way. For tcId 93 the rows are no call at all and one zero-length call. For tcId 115 the split
  // is 1 + 100 + 0 + 412 = 513 bytes, with a zero-length call in the middle.
  const FCase Cases[] = {
      {93, {}},
      {93, {0}},
      {115, {513}},
      {115, {1, 100, 0, 412}},
  };
  for (const FCase& C : Cases) {
    // The pointer difference gives the row's index, so a failure names the case that broke.
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    const FAesGcmVector* Vector = FindAesGcmVector(Vectors, C.TcId);
    ASSERT_NE(Vector, nullptr);
    FWriterSetup Setup(Vector->Key, Vector->Iv);
    ASSERT_NE(Setup.Writer, nullptr);
    FBytes Message = Vector->Message;
    int64 Offset = 0;
    for (int64 Count : C.Writes) {
      // Offset advances by each count, so the calls cover consecutive slices of Message. For the
      // empty message every count is 0, so nothing is read through data().
      Setup.Writer->SerializeBytes(Message.data() + Offset, Count);
      Offset += Count;
    }
    // FileBytes holds the whole ciphertext only once encryption is finalised, so the comparison
    // comes after this call.
    EXPECT_TRUE(Setup.Writer->FinalizeEncryption());
    EXPECT_EQ(ToBytes(Setup.FileBytes), Vector->Ciphertext);
    EXPECT_EQ(Setup.Writer->GetTagLength(), 16);
    EXPECT_EQ(TagOf(*Setup.Writer), Vector->Tag);
    // Closing after an explicit finalisation still returns true, even though a second
    // FinalizeEncryption alone returns false (see TagOnlyOnceFinalized).
    EXPECT_TRUE(Setup.Writer->CloseArchive());
    EXPECT_FALSE(Setup.Writer->HasError());
  }
}

// In place, pieces of any size give the stream SerializeBytes gives: pieces of a few bytes, pieces
// that end a chunk early, and pieces over one chunk.
TEST(EncryptedFileArchiveWriterTest, EncryptsInPlaceAsItWrites) {
  // The buffer is 2 * 65536 + 100 = 131172 bytes, past two chunks. The byte formula varies along
  // the buffer, so a piece encrypted at the wrong offset changes the ciphertext.
  const FBytes Key(32, 0x3c), Iv(12, 0x7a);
  FBytes Plain(2 * 65536 + 100);
  for (std::size_t Index = 0; Index < Plain.size(); ++Index) {
    Plain[Index] = static_cast<uint8>(Index * 7 + (Index >> 9));
  }
  // A single SerializeBytes call over the whole buffer gives the reference ciphertext and tag that
  // every split below must reproduce.
  FWriterSetup Reference(Key, Iv);
  ASSERT_NE(Reference.Writer, nullptr);
  Reference.Writer->SerializeBytes(Plain.data(), static_cast<int64>(Plain.size()));
  ASSERT_TRUE(Reference.Writer->FinalizeEncryption());
  const FBytes Ciphertext = ToBytes(Reference.FileBytes);
  const FBytes Tag = TagOf(*Reference.Writer);

  struct FCase {
    const char* Name;
    std::vector<int64> Pieces;  // the last piece takes the rest
  };
  const FCase Cases[] = {
      {"one piece", {}},
      {"pieces of a few bytes", {1, 14, 15, 16, 3}},
      {"a piece just over a chunk", {65536 + 20, 15}},
      {"chunk-sized pieces", {65536, 65536}},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    FWriterSetup Setup(Key, Iv);
    ASSERT_NE(Setup.Writer, nullptr);
    FBytes Bytes = Plain;
    int64 Offset = 0;
    std::vector<int64> Pieces = C.Pieces;
    // Offset is still 0 here, so the last piece starts as the whole size, and the loop below
    // subtracts the listed pieces. For "pieces of a few bytes", 1 + 14 + 15 + 16 + 3 = 49, leaving
    // 131123. For "chunk-sized pieces", 131072 is listed, leaving 100. For "one piece", the last
    // piece is all 131172 bytes.
    Pieces.push_back(static_cast<int64>(Bytes.size()) - Offset);
    for (int64 Piece : C.Pieces) {
      Pieces.back() -= Piece;
    }
    for (int64 Piece : Pieces) {
      // Each call overwrites its slice of Bytes with ciphertext, continuing the stream where the
      // previous piece ended.
      ASSERT_TRUE(Setup.Writer->EncryptInPlace(Bytes.data() + Offset, Piece));
      Offset += Piece;
    }
    // Nothing reaches the inner archive: the caller writes the bytes it encrypted.
    EXPECT_EQ(Setup.FileBytes.Num(), 0);
    EXPECT_EQ(Bytes, Ciphertext);
    ASSERT_TRUE(Setup.Writer->FinalizeEncryption());
    EXPECT_EQ(TagOf(*Setup.Writer), Tag);
  }

  // After finalisation the encryptor refuses, and the writer says so.
  FWriterSetup Finalized(Key, Iv);
  ASSERT_NE(Finalized.Writer, nullptr);
  ASSERT_TRUE(Finalized.Writer->FinalizeEncryption());
  FBytes Late(40, 1);
  EXPECT_FALSE(Finalized.Writer->EncryptInPlace(Late.data(), 40));
  EXPECT_TRUE(Finalized.Writer->HasError());
}

TEST(EncryptedFileArchiveWriterTest, TagOnlyOnceFinalized) {
  const FBytes Key(32, 0x21), Iv(12, 0x43);
  FWriterSetup Setup(Key, Iv);
  ASSERT_NE(Setup.Writer, nullptr);
  // Only the first three bytes are set and the other seventeen are zero. All 20 bytes are written.
  uint8 Bytes[20] = {1, 2, 3};
  Setup.Writer->SerializeBytes(Bytes, sizeof(Bytes));

  TArray<uint8> Tag;
  Tag.SetNum(16);
  // Asking for the tag before finalisation fails, even into a buffer of the full 16 bytes.
  EXPECT_FALSE(Setup.Writer->ProduceAuthTag(Tag));
  ASSERT_TRUE(Setup.Writer->FinalizeEncryption());
  // A second finalisation is refused.
  EXPECT_FALSE(Setup.Writer->FinalizeEncryption());
  TArray<uint8> ShortTag;
  ShortTag.SetNum(15);
  // A buffer one byte shorter than the tag is refused, and the refusal does not stop the later
  // call from giving the tag.
  EXPECT_FALSE(Setup.Writer->ProduceAuthTag(ShortTag));
  EXPECT_TRUE(Setup.Writer->ProduceAuthTag(Tag));

  // The encryptor refuses writes after finalisation, and the writer reports it.
  Setup.Writer->SerializeBytes(Bytes, sizeof(Bytes));
  EXPECT_TRUE(Setup.Writer->HasError());
  // Only the first write's 20 ciphertext bytes are in the file; the refused write adds none.
  EXPECT_EQ(Setup.FileBytes.Num(), 20);
}

// CloseArchive without an explicit FinalizeEncryption must finalise, since TagOf afterwards
// expects the tag to be produced.
TEST(EncryptedFileArchiveWriterTest, CloseFinalizes) {
  const FBytes Key(32, 0x21), Iv(12, 0x43);
  FWriterSetup Setup(Key, Iv);
  ASSERT_NE(Setup.Writer, nullptr);
  // The header goes to the inner archive directly, before the ciphertext.
  uint32 Magic = 0x51484631;
  *Setup.Writer->GetInnerArchive() << Magic;
  uint8 Bytes[5] = {9, 8, 7, 6, 5};
  Setup.Writer->SerializeBytes(Bytes, sizeof(Bytes));
  EXPECT_TRUE(Setup.Writer->CloseArchive());
  // The 4 magic bytes go in the clear through the inner archive, followed by the 5 ciphertext
  // bytes, which gives 9.
  ASSERT_EQ(Setup.FileBytes.Num(), 9);
  EXPECT_EQ(FBytes(Setup.FileBytes.begin(), Setup.FileBytes.begin() + 4),
            (FBytes{0x31, 0x46, 0x48, 0x51}));
  EXPECT_EQ(TagOf(*Setup.Writer).size(), 16u);
}

TEST(EncryptedFileArchiveWriterTest, RoundTripsThroughTheReader) {
  const FBytes Key(32, 0x5d), Iv(12, 0x6e);
  // Larger than one chunk in one call, plus integers, which must be encrypted like any bytes.
  FBytes Payload(150000);
  for (std::size_t Index = 0; Index < Payload.size(); ++Index) {
    Payload[Index] = static_cast<uint8>(Index ^ (Index >> 8));
  }
  uint32 Number = 0xdeadbeef, Packed = 300;
  FWriterSetup Setup(Key, Iv);
  ASSERT_NE(Setup.Writer, nullptr);
  Setup.Writer->SerializeBytes(Payload.data(), static_cast<int64>(Payload.size()));
  Setup.Writer->SerializeUInt32(Number);
  Setup.Writer->SerializePackedUInt32(Packed);
  ASSERT_TRUE(Setup.Writer->FinalizeEncryption());
  const FBytes Tag = TagOf(*Setup.Writer);
  const int64 PayloadSize = Setup.FileBytes.Num();
  // 150000 payload bytes, 4 for the uint32 and 2 for the packed 300: the integers pass through the
  // encrypting SerializeBytes path like any bytes.
  ASSERT_EQ(PayloadSize, 150000 + 4 + 2);
  // The integers are not in the file in the clear.
  const FBytes Clear = {0xef, 0xbe, 0xad, 0xde, 0x59, 0x04};
  // The last six bytes would equal the two integers' encodings in the clear if they had bypassed
  // the encryptor.
  EXPECT_NE(FBytes(Setup.FileBytes.end() - 6, Setup.FileBytes.end()), Clear);

  FCryptoContext Context;
  std::unique_ptr<IStreamDecryptor> Decryptor =
      Context.CreateGcmDecryptor(ViewOf(Key), ViewOf(Iv), ViewOf(Tag));
  std::unique_ptr<FArchive> Inner = std::make_unique<FMemoryReader>(Setup.FileBytes);
  std::unique_ptr<FEncryptedFileArchiveReader> Reader =
      CreateEncryptedFileArchiveReader(Inner, Decryptor, PayloadSize);
  ASSERT_NE(Reader, nullptr);
  FBytes ReadBack(Payload.size());
  Reader->SerializeBytes(ReadBack.data(), static_cast<int64>(ReadBack.size()));
  uint32 ReadNumber = 0, ReadPacked = 0;
  Reader->SerializeUInt32(ReadNumber);
  Reader->SerializePackedUInt32(ReadPacked);
  EXPECT_EQ(ReadBack, Payload);
  EXPECT_EQ(ReadNumber, Number);
  EXPECT_EQ(ReadPacked, Packed);
  EXPECT_FALSE(Reader->HasError());
  EXPECT_TRUE(Reader->CloseArchive());
}

TEST(EncryptedFileArchiveWriterTest, TakesOwnershipOnlyOnSuccess) {
  FCryptoContext Context;
  const FBytes Key(32, 0), Iv(12, 0);
  TArray<uint8> FileBytes;
  for (const bool bInner : {false, true}) {
    for (const bool bEncryptor : {false, true}) {
      SCOPED_TRACE(testing::Message() << "inner " << bInner << " encryptor " << bEncryptor);
      std::unique_ptr<FArchive> Inner =
          bInner ? std::make_unique<FMemoryWriter>(FileBytes) : nullptr;
      std::unique_ptr<IStreamEncryptor> Encryptor =
          bEncryptor ? Context.CreateGcmEncryptor(ViewOf(Key), ViewOf(Iv)) : nullptr;
      const bool bMade = CreateEncryptedFileArchiveWriter(Inner, Encryptor) != nullptr;
      EXPECT_EQ(bMade, bInner && bEncryptor);
      // On failure each pointer keeps what it held: with only an encryptor, Encryptor stays set
      // and Inner stays null. On success both are emptied.
      EXPECT_EQ(Inner != nullptr, bInner && !bMade);
      EXPECT_EQ(Encryptor != nullptr, bEncryptor && !bMade);
    }
  }
}
