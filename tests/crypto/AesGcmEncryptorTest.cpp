// AES-256-GCM encryption against the Wycheproof vectors, chunking, output sizing and the
// finalisation order.
#include <gtest/gtest.h>

#include <algorithm>

#include "CryptoContext.h"
#include "WycheproofVectors.h"

namespace {

// Encrypts Message in chunks of at most ChunkSize bytes; returns false on any failed step.
bool EncryptInChunks(IStreamEncryptor& Encryptor, const FBytes& Message, std::size_t ChunkSize,
                     FBytes& Ciphertext, FBytes& Tag) {
  Ciphertext.clear();
  std::size_t Offset = 0;
  // A do-while always runs at least one Update, so an empty message still passes through Update
  // with a zero-length view.
  do {
    // The last chunk takes whatever is left. For example, 513 bytes in chunks of 100 gives five
    // full Updates and a final one of 13 bytes.
    const std::size_t Count = std::min(ChunkSize, Message.size() - Offset);
    const FByteView Input(Message.data() + Offset, static_cast<int32>(Count));
    // Each chunk gets a buffer sized by the encryptor's own query, which here equals the input
    // length.
    FBytes Output(static_cast<std::size_t>(Encryptor.GetUpdateOutputSize(Input)));
    int32 Written = -1;
    if (Encryptor.Update(Input, ViewOf(Output), Written) != ECryptoResult::Success) {
      return false;
    }
    // Only the Written bytes are appended, so output space that was reserved but not filled never
    // enters Ciphertext.
    Ciphertext.insert(Ciphertext.end(), Output.begin(), Output.begin() + Written);
    Offset += Count;
  } while (Offset < Message.size());
  int32 Written = -1;
  // GCM's Finalize emits no bytes, so a nonzero count is treated as failure just like an error
  // result.
  if (Encryptor.Finalize(FByteView(), Written) != ECryptoResult::Success || Written != 0) {
    return false;
  }
  // The tag can only be read after Finalize, and it needs a full 16-byte buffer; a shorter one is
  // refused.
  Tag.assign(16, 0);
  return Encryptor.GenerateAuthTag(ViewOf(Tag), Written) == ECryptoResult::Success && Written == 16;
}

}  // namespace

TEST(AesGcmEncryptorTest, EncryptsEveryValidVector) {
  std::vector<FAesGcmVector> Vectors;
  ASSERT_TRUE(LoadAesGcmVectors(Vectors));
  FCryptoContext Context;
  int32 Checked = 0;
  for (const FAesGcmVector& Vector : Vectors) {
    if (!Vector.bValid) {
      continue;
    }
    SCOPED_TRACE(DescribeVector(Vector.TcId, Vector.Comment));
    std::unique_ptr<IStreamEncryptor> Encryptor =
        Context.CreateGcmEncryptor(ViewOf(Vector.Key), ViewOf(Vector.Iv));
    ASSERT_NE(Encryptor, nullptr);
    FBytes Ciphertext, Tag;
    // A chunk size of 1 << 20 sends any shorter message through a single Update.
    ASSERT_TRUE(EncryptInChunks(*Encryptor, Vector.Message, 1 << 20, Ciphertext, Tag));
    EXPECT_EQ(Ciphertext, Vector.Ciphertext);
    EXPECT_EQ(Tag, Vector.Tag);
    ++Checked;
  }
  // Exactly 21 valid vectors must be checked, so a shrinking vector set cannot pass unnoticed.
  EXPECT_EQ(Checked, 21);
}

TEST(AesGcmEncryptorTest, ChunkedEncryptionMatchesOneShot) {
  std::vector<FAesGcmVector> Vectors;
  ASSERT_TRUE(LoadAesGcmVectors(Vectors));
  // tcId 115: a 513-byte message, so chunks cross block boundaries at every size below.
  const FAesGcmVector* Vector = FindAesGcmVector(Vectors, 115);
  ASSERT_NE(Vector, nullptr);
  ASSERT_EQ(Vector->Message.size(), 513u);
  FCryptoContext Context;
  // 1 and 7 split blocks, 16 matches the AES block, 17 straddles each boundary, 100 leaves a
  // 13-byte tail and 512 leaves a one-byte final chunk.
  for (std::size_t ChunkSize : {1, 7, 16, 17, 100, 512}) {
    SCOPED_TRACE(testing::Message() << "chunk " << ChunkSize);
    std::unique_ptr<IStreamEncryptor> Encryptor =
        Context.CreateGcmEncryptor(ViewOf(Vector->Key), ViewOf(Vector->Iv));
    ASSERT_NE(Encryptor, nullptr);
    FBytes Ciphertext, Tag;
    ASSERT_TRUE(EncryptInChunks(*Encryptor, Vector->Message, ChunkSize, Ciphertext, Tag));
    EXPECT_EQ(Ciphertext, Vector->Ciphertext);
    EXPECT_EQ(Tag, Vector->Tag);
  }
}

TEST(AesGcmEncryptorTest, ShortOutputViewProcessesNothing) {
  FBytes Key(32, 0x11), Iv(12, 0x22), Message(1000, 0x5a);
  FCryptoContext Context;
  std::unique_ptr<IStreamEncryptor> Encryptor = Context.CreateGcmEncryptor(ViewOf(Key), ViewOf(Iv));
  ASSERT_NE(Encryptor, nullptr);
  // Here the output size equals the input size, unlike the decryptor's one spare byte.
  ASSERT_EQ(Encryptor->GetUpdateOutputSize(ViewOf(Message)), 1000);

  FBytes Output(1000, 0xee);
  int32 Written = -1;
  // One byte short of the size asked for, the update is refused and writes nothing, as the
  // unchanged 0xee fill shows.
  EXPECT_EQ(Encryptor->Update(ViewOf(Message), FByteView(Output.data(), 999), Written),
            ECryptoResult::Failure);
  EXPECT_EQ(Written, 0);
  EXPECT_EQ(Output, FBytes(1000, 0xee));

  // The refused call left no trace in the stream: the result equals a fresh encryption.
  FBytes Ciphertext, Tag, FreshCiphertext, FreshTag;
  // Reusing the encryptor after the refused call must give exactly what a fresh encryptor with the
  // same key and IV gives.
  ASSERT_TRUE(EncryptInChunks(*Encryptor, Message, 1000, Ciphertext, Tag));
  std::unique_ptr<IStreamEncryptor> Fresh = Context.CreateGcmEncryptor(ViewOf(Key), ViewOf(Iv));
  ASSERT_TRUE(EncryptInChunks(*Fresh, Message, 1000, FreshCiphertext, FreshTag));
  EXPECT_EQ(Ciphertext, FreshCiphertext);
  EXPECT_EQ(Tag, FreshTag);
}

TEST(AesGcmEncryptorTest, TagOnlyAfterFinalizeAndNoUpdateAfterIt) {
  FBytes Key(32, 0x01), Iv(12, 0x02), Message(40, 0x03), Output(40), Tag(16, 0xee);
  FCryptoContext Context;
  std::unique_ptr<IStreamEncryptor> Encryptor = Context.CreateGcmEncryptor(ViewOf(Key), ViewOf(Iv));
  ASSERT_NE(Encryptor, nullptr);
  int32 Written = -1;
  ASSERT_EQ(Encryptor->Update(ViewOf(Message), ViewOf(Output), Written), ECryptoResult::Success);

  Written = -1;
  // Before Finalize no tag is available; the call fails, reports 0 and leaves the buffer's fill
  // intact.
  EXPECT_EQ(Encryptor->GenerateAuthTag(ViewOf(Tag), Written), ECryptoResult::Failure);
  EXPECT_EQ(Written, 0);
  EXPECT_EQ(Tag, FBytes(16, 0xee));

  ASSERT_EQ(Encryptor->Finalize(FByteView(), Written), ECryptoResult::Success);
  // Even after Finalize, a 15-byte buffer is refused because the tag needs all 16 bytes.
  EXPECT_EQ(Encryptor->GenerateAuthTag(FByteView(Tag.data(), 15), Written), ECryptoResult::Failure);
  EXPECT_EQ(Encryptor->GenerateAuthTag(ViewOf(Tag), Written), ECryptoResult::Success);
  EXPECT_EQ(Written, 16);
  EXPECT_NE(Tag, FBytes(16, 0xee));

  Written = -1;
  // Once the stream is finalised, it accepts neither more data nor a second Finalize.
  EXPECT_EQ(Encryptor->Update(ViewOf(Message), ViewOf(Output), Written), ECryptoResult::Failure);
  EXPECT_EQ(Written, 0);
  EXPECT_EQ(Encryptor->Finalize(FByteView(), Written), ECryptoResult::Failure);
}

TEST(AesGcmEncryptorTest, AnswersTheCipherQueries) {
  FBytes Key(32, 0), Iv(12, 0), Tag(16, 0);
  FCryptoContext Context;
  std::unique_ptr<IStreamEncryptor> Encryptor = Context.CreateGcmEncryptor(ViewOf(Key), ViewOf(Iv));
  std::unique_ptr<IStreamDecryptor> Decryptor =
      Context.CreateGcmDecryptor(ViewOf(Key), ViewOf(Iv), ViewOf(Tag));
  ASSERT_NE(Encryptor, nullptr);
  ASSERT_NE(Decryptor, nullptr);
  EXPECT_EQ(Encryptor->GetCipherName(), FNameKey(u"aes_256_gcm"));
  EXPECT_EQ(Decryptor->GetCipherName(), FNameKey(u"AES_256_GCM"));
  // A block size of 1 means any input length is accepted without padding, as the 7- and 17-byte
  // chunks above rely on.
  EXPECT_EQ(Encryptor->GetBlockSize(), 1);
  EXPECT_EQ(Decryptor->GetBlockSize(), 1);
  EXPECT_EQ(Encryptor->GetIvSize(), 12);
  EXPECT_EQ(Decryptor->GetIvSize(), 12);
  EXPECT_EQ(Encryptor->GetAuthTagSize(), 16);
  EXPECT_EQ(Decryptor->GetAuthTagSize(), 16);
  // Neither direction produces bytes at Finalize, which matches the empty views the helpers pass
  // it.
  EXPECT_EQ(Encryptor->GetFinalizeOutputSize(), 0);
  EXPECT_EQ(Decryptor->GetFinalizeOutputSize(), 0);
}
