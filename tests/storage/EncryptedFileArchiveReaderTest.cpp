// Decrypting reads: pending bytes across reads and chunks, the payload bound, tag verification at
// close or on a read past the payload, and ownership at creation.
#include <gtest/gtest.h>

#include <vector>

#include "CryptoContext.h"
#include "EncryptedFileArchiveReader.h"
#include "WycheproofVectors.h"
#include "archives/MemoryReader.h"

namespace {

// A 32-byte key and a 12-byte nonce; the encryptor and every reader setup use the same pair, so
// the default cases decrypt.
const FBytes TestKey(32, 0x3c);
const FBytes TestIv(12, 0x7e);

// The same kind of numbered bytes as the async tests, so a slice taken from the wrong offset fails
// the comparison.
FBytes MakePlaintext(std::size_t Count) {
  FBytes Bytes(Count);
  for (std::size_t Index = 0; Index < Count; ++Index) {
    Bytes[Index] = static_cast<uint8>(Index * 131 + Index / 251);
  }
  return Bytes;
}

// The storage payload: ciphertext of Plaintext under the test key, and its tag.
void Encrypt(const FBytes& Plaintext, FBytes& Ciphertext, FBytes& Tag) {
  FCryptoContext Context;
  std::unique_ptr<IStreamEncryptor> Encryptor =
      Context.CreateGcmEncryptor(ViewOf(TestKey), ViewOf(TestIv));
  // GCM adds no padding, so the ciphertext is exactly as long as the plaintext.
  Ciphertext.assign(Plaintext.size(), 0);
  // Room for a full 16-byte GCM tag.
  Tag.assign(16, 0);
  int32 Written = 0;
  ASSERT_EQ(Encryptor->Update(ViewOf(Plaintext), ViewOf(Ciphertext), Written),
            ECryptoResult::Success);
  // Finalize gets an empty output view, since Update has already written every ciphertext byte.
  ASSERT_EQ(Encryptor->Finalize(FByteView(), Written), ECryptoResult::Success);
  ASSERT_EQ(Encryptor->GenerateAuthTag(ViewOf(Tag), Written), ECryptoResult::Success);
}

// Holds the file bytes that the reader's inner memory archive reads.
struct FReaderSetup {
  TArray<uint8> FileBytes;
  // Non-owning pointer taken before ownership moves into the reader, so tests can see how far the
  // inner archive was read.
  FMemoryReader* Inner = nullptr;
  std::unique_ptr<FEncryptedFileArchiveReader> Reader;

  FReaderSetup(const FBytes& File, const FBytes& Key, const FBytes& Iv, const FBytes& Tag,
               int64 PayloadSize)
      : FileBytes(File.data(), static_cast<int32>(File.size())) {
    FCryptoContext Context;
    std::unique_ptr<IStreamDecryptor> Decryptor =
        Context.CreateGcmDecryptor(ViewOf(Key), ViewOf(Iv), ViewOf(Tag));
    auto Memory = std::make_unique<FMemoryReader>(FileBytes);
    Inner = Memory.get();
    // The factory takes the inner archive as a base-class unique_ptr and, on success, takes it
    // from this variable.
    std::unique_ptr<FArchive> InnerArchive = std::move(Memory);
    // Null if creation fails; every test asserts on this before reading.
    Reader = CreateEncryptedFileArchiveReader(InnerArchive, Decryptor, PayloadSize);
  }
};

FBytes Read(FArchive& Archive, int64 Count) {
  FBytes Bytes(static_cast<std::size_t>(Count), 0);
  Archive.SerializeBytes(Bytes.data(), Count);
  return Bytes;
}

// No bounds check: From + Count must lie within Bytes.
FBytes Slice(const FBytes& Bytes, std::size_t From, std::size_t Count) {
  return FBytes(Bytes.begin() + From, Bytes.begin() + From + Count);
}

}  // namespace

TEST(EncryptedFileArchiveReaderTest, PendingBytesCarryOverBetweenReads) {
  struct FCase {
    std::size_t PayloadSize;
    std::vector<std::size_t> Reads;
  };
  // Reads that end inside a chunk, on a chunk boundary and across several chunks.
  const FCase Cases[] = {
      {1500, {100, 1400}},
      {1500, {1, 1, 1498}},
      {200000, {100, 1400, 198500}},
      {200000, {65536, 65536, 68928}},
      {200000, {65535, 2, 131072, 3391}},
      {200000, {200000}},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    const FBytes Plaintext = MakePlaintext(C.PayloadSize);
    FBytes Ciphertext, Tag;
    Encrypt(Plaintext, Ciphertext, Tag);
    FReaderSetup Setup(Ciphertext, TestKey, TestIv, Tag, static_cast<int64>(C.PayloadSize));
    ASSERT_NE(Setup.Reader, nullptr);
    std::size_t Offset = 0;
    for (std::size_t Count : C.Reads) {
      EXPECT_EQ(Read(*Setup.Reader, static_cast<int64>(Count)), Slice(Plaintext, Offset, Count));
      Offset += Count;
      // Never ahead of the inner archive: at most one chunk beyond what was handed out.
      EXPECT_LE(Setup.Inner->GetPosition(), static_cast<int64>(Offset) + 65536);
    }
    EXPECT_FALSE(Setup.Reader->HasError());
    // Every byte was read and the tag matches, so the close succeeds.
    EXPECT_TRUE(Setup.Reader->CloseArchive());
  }
}

TEST(EncryptedFileArchiveReaderTest, ReadsTheVectorsAndVerifiesAtClose) {
  std::vector<FAesGcmVector> Vectors;
  ASSERT_TRUE(LoadAesGcmVectors(Vectors));
  for (const FAesGcmVector& Vector : Vectors) {
    SCOPED_TRACE(DescribeVector(Vector.TcId, Vector.Comment));
    // The payload equals the ciphertext length, so the read stops exactly at the end of the
    // payload.
    const int64 Size = static_cast<int64>(Vector.Ciphertext.size());
    FReaderSetup Setup(Vector.Ciphertext, Vector.Key, Vector.Iv, Vector.Tag, Size);
    ASSERT_NE(Setup.Reader, nullptr);
    const FBytes Plaintext = Read(*Setup.Reader, Size);
    // Reading exactly the payload never checks the tag: only the close does.
    EXPECT_FALSE(Setup.Reader->HasError());
    // Invalid vectors read without raising the flag and fail only here.
    EXPECT_EQ(Setup.Reader->CloseArchive(), Vector.bValid);
    // Plaintext is compared only for vectors whose tag verifies.
    if (Vector.bValid) {
      EXPECT_EQ(Plaintext, Vector.Message);
    }
  }
}

TEST(EncryptedFileArchiveReaderTest, TamperingFailsTheClose) {
  const FBytes Plaintext = MakePlaintext(3000);
  FBytes Ciphertext, Tag;
  Encrypt(Plaintext, Ciphertext, Tag);
  struct FCase {
    const char* Name;
    std::size_t CiphertextByte;  // SIZE_MAX: untouched
    std::size_t TagByte;
    bool bCloses;
  };
  const FCase Cases[] = {
      {"intact", SIZE_MAX, SIZE_MAX, true},
      {"first ciphertext byte", 0, SIZE_MAX, false},
      {"last ciphertext byte", 2999, SIZE_MAX, false},
      {"tag", SIZE_MAX, 15, false},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Copies, so each row starts from the intact ciphertext and tag.
    FBytes File = Ciphertext, BadTag = Tag;
    if (C.CiphertextByte != SIZE_MAX)
      File[C.CiphertextByte] ^= 0x01;
    if (C.TagByte != SIZE_MAX)
      BadTag[C.TagByte] ^= 0x80;
    FReaderSetup Setup(File, TestKey, TestIv, BadTag, 3000);
    ASSERT_NE(Setup.Reader, nullptr);
    Read(*Setup.Reader, 3000);
    // Reading exactly the payload does not check the tag, so tampering stays hidden until the
    // close.
    EXPECT_FALSE(Setup.Reader->HasError());
    EXPECT_EQ(Setup.Reader->CloseArchive(), C.bCloses);
  }
}

TEST(EncryptedFileArchiveReaderTest, TrailingBytesStayOutOfTheTag) {
  const FBytes Plaintext = MakePlaintext(70000);
  FBytes Ciphertext, Tag;
  Encrypt(Plaintext, Ciphertext, Tag);
  FBytes File = Ciphertext;
  // 37 bytes after the payload, which must not count toward the tag or the size.
  File.insert(File.end(), 37, 0xab);
  FReaderSetup Setup(File, TestKey, TestIv, Tag, 70000);
  ASSERT_NE(Setup.Reader, nullptr);
  // The size reported is the payload, not the 70037 bytes in the file.
  EXPECT_EQ(Setup.Reader->GetTotalSize(), 70000);
  EXPECT_EQ(Read(*Setup.Reader, 70000), Plaintext);
  // The inner archive stops at 70000, so the reader never pulls the trailing bytes even though
  // they share the last chunk.
  EXPECT_EQ(Setup.Inner->GetPosition(), 70000);
  EXPECT_FALSE(Setup.Reader->HasError());
  EXPECT_TRUE(Setup.Reader->CloseArchive());
}

TEST(EncryptedFileArchiveReaderTest, ReadPastThePayloadRaisesTheError) {
  const FBytes Plaintext = MakePlaintext(1500);
  FBytes Ciphertext, Tag;
  Encrypt(Plaintext, Ciphertext, Tag);
  FBytes WithTrailer = Ciphertext;
  WithTrailer.insert(WithTrailer.end(), 100, 0x00);
  FBytes BadTag = Tag;
  BadTag[0] ^= 0x01;
  struct FCase {
    const char* Name;
    const FBytes* File;
    const FBytes* Tag;
    int64 PayloadSize;
  };
  const FCase Cases[] = {
      {"matching tag", &Ciphertext, &Tag, 1500},
      {"altered tag", &Ciphertext, &BadTag, 1500},
      {"bytes after the payload", &WithTrailer, &Tag, 1500},
      // The header promises more than the file holds: the reader stops at the inner end.
      {"short file", &Ciphertext, &Tag, 1600},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    FReaderSetup Setup(*C.File, TestKey, TestIv, *C.Tag, C.PayloadSize);
    ASSERT_NE(Setup.Reader, nullptr);
    EXPECT_EQ(Setup.Reader->GetTotalSize(), C.PayloadSize);
    // One byte past a 1500-byte payload. In the short-file row, the 1501st byte lies past the end
    // of the inner archive.
    const FBytes Bytes = Read(*Setup.Reader, 1501);
    EXPECT_TRUE(Setup.Reader->HasError());
    // The 1500 payload bytes still come out right before the failure.
    EXPECT_EQ(Slice(Bytes, 0, 1500), Plaintext);
    // After the flag is raised, the close fails even where the tag matches.
    EXPECT_FALSE(Setup.Reader->CloseArchive());
    // Asking again after the failure stays an error and does not crash.
    Read(*Setup.Reader, 1);
    EXPECT_TRUE(Setup.Reader->HasError());
  }
}

TEST(EncryptedFileArchiveReaderTest, FailedInnerReadHandsOutNothing) {
  // An inner archive whose every read fails, as a file read error would.
  class FFailingReader : public FMemoryReader {
   public:
    using FMemoryReader::FMemoryReader;
    // Every read raises the error without writing to the buffer.
    void SerializeBytes(void*, int64) override { RaiseError(); }
  };
  TArray<uint8> FileBytes;
  FileBytes.SetNum(100);
  const FBytes Tag(16, 0);
  FCryptoContext Context;
  std::unique_ptr<IStreamDecryptor> Decryptor =
      Context.CreateGcmDecryptor(ViewOf(TestKey), ViewOf(TestIv), ViewOf(Tag));
  std::unique_ptr<FArchive> Inner = std::make_unique<FFailingReader>(FileBytes);
  std::unique_ptr<FEncryptedFileArchiveReader> Reader =
      CreateEncryptedFileArchiveReader(Inner, Decryptor, 100);
  ASSERT_NE(Reader, nullptr);
  FBytes Bytes(100, 0xee);
  // The 0xEE fill shows that nothing, neither decrypted nor raw, reached the caller.
  Reader->SerializeBytes(Bytes.data(), 100);
  EXPECT_TRUE(Reader->HasError());
  EXPECT_EQ(Bytes, FBytes(100, 0xee));
}

TEST(EncryptedFileArchiveReaderTest, TakesOwnershipOnlyOnSuccess) {
  FCryptoContext Context;
  const FBytes Tag(16, 0);
  TArray<uint8> FileBytes;
  // An empty inner archive; creation does not compare its size with the payload, so the payload-10
  // row is still made.
  const auto MakeInner = [&]() -> std::unique_ptr<FArchive> {
    return std::make_unique<FMemoryReader>(FileBytes);
  };
  const auto MakeDecryptor = [&]() {
    return Context.CreateGcmDecryptor(ViewOf(TestKey), ViewOf(TestIv), ViewOf(Tag));
  };
  struct FCase {
    bool bInner;
    bool bDecryptor;
    int64 PayloadSize;
    bool bMade;
  };
  // Rows: payloads 0 and 10 succeed; a missing inner archive, a missing decryptor or a negative
  // payload makes creation fail.
  const FCase Cases[] = {
      {true, true, 0, true},   {true, true, 10, true},  {false, true, 0, false},
      {true, false, 0, false}, {true, true, -1, false},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    std::unique_ptr<FArchive> Inner = C.bInner ? MakeInner() : nullptr;
    std::unique_ptr<IStreamDecryptor> Decryptor = C.bDecryptor ? MakeDecryptor() : nullptr;
    std::unique_ptr<FEncryptedFileArchiveReader> Reader =
        CreateEncryptedFileArchiveReader(Inner, Decryptor, C.PayloadSize);
    EXPECT_EQ(Reader != nullptr, C.bMade);
    // On success both pointers are moved out and the caller's are null; on failure the caller
    // keeps whatever it passed.
    EXPECT_EQ(Inner != nullptr, C.bInner && !C.bMade);
    EXPECT_EQ(Decryptor != nullptr, C.bDecryptor && !C.bMade);
  }
}
