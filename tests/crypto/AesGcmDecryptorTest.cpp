// AES-256-GCM decryption against the Wycheproof vectors, tampering, output sizing and tag
// replacement.
#include <gtest/gtest.h>

#include <limits>

#include "CryptoContext.h"
#include "WycheproofVectors.h"

namespace {

// Decrypts in one update; Plaintext gets the produced bytes. The result is Finalize's verdict,
// and bUpdated tells whether the update itself went through.
ECryptoResult DecryptOneShot(IStreamDecryptor& Decryptor, const FBytes& Ciphertext,
                             FBytes& Plaintext, bool& bUpdated) {
  // GetUpdateOutputSize asks for one byte more than the ciphertext, so a buffer of the
  // ciphertext's length alone would be refused.
  Plaintext.assign(static_cast<std::size_t>(Decryptor.GetUpdateOutputSize(ViewOf(Ciphertext))), 0);
  int32 Written = -1;
  bUpdated =
      Decryptor.Update(ViewOf(Ciphertext), ViewOf(Plaintext), Written) == ECryptoResult::Success;
  // After a refused update nothing counts as produced, so Plaintext is emptied instead of keeping
  // the zero fill.
  Plaintext.resize(bUpdated ? static_cast<std::size_t>(Written) : 0);
  // GCM finalisation yields no bytes, hence the empty view; tag verification shows up only in this
  // result.
  return Decryptor.Finalize(FByteView(), Written);
}

}  // namespace

TEST(AesGcmDecryptorTest, DecryptsValidAndRejectsInvalidVectors) {
  std::vector<FAesGcmVector> Vectors;
  ASSERT_TRUE(LoadAesGcmVectors(Vectors));
  // An exact count makes a shortened or altered vector file fail here rather than quietly test
  // fewer cases.
  ASSERT_EQ(Vectors.size(), 48u);
  FCryptoContext Context;
  for (const FAesGcmVector& Vector : Vectors) {
    SCOPED_TRACE(DescribeVector(Vector.TcId, Vector.Comment));
    std::unique_ptr<IStreamDecryptor> Decryptor =
        Context.CreateGcmDecryptor(ViewOf(Vector.Key), ViewOf(Vector.Iv), ViewOf(Vector.Tag));
    ASSERT_NE(Decryptor, nullptr);
    FBytes Plaintext;
    bool bUpdated = false;
    const ECryptoResult Verdict =
        DecryptOneShot(*Decryptor, Vector.Ciphertext, Plaintext, bUpdated);
    // Update must succeed even for invalid vectors, because authentication is judged only by
    // Finalize.
    EXPECT_TRUE(bUpdated);
    if (Vector.bValid) {
      EXPECT_EQ(Verdict, ECryptoResult::Success);
      EXPECT_EQ(Plaintext, Vector.Message);
    } else {
      EXPECT_EQ(Verdict, ECryptoResult::Failure);
    }
  }
}

TEST(AesGcmDecryptorTest, TamperingFailsOnlyAtFinalize) {
  std::vector<FAesGcmVector> Vectors;
  ASSERT_TRUE(LoadAesGcmVectors(Vectors));
  // tcId 105: a valid 64-byte vector.
  const FAesGcmVector* Found = FindAesGcmVector(Vectors, 105);
  ASSERT_NE(Found, nullptr);
  struct FCase {
    const char* Name;
    int32 CiphertextBit;  // -1: untouched
    int32 TagBit;
    int32 KeyBit;
    ECryptoResult Expected;
  };
  const FCase Cases[] = {
      {"intact", -1, -1, -1, ECryptoResult::Success},
      {"ciphertext bit 0", 0, -1, -1, ECryptoResult::Failure},
      {"ciphertext bit 511", 511, -1, -1, ECryptoResult::Failure},
      {"tag bit 0", -1, 0, -1, ECryptoResult::Failure},
      {"tag bit 127", -1, 127, -1, ECryptoResult::Failure},
      {"another key", -1, -1, 200, ECryptoResult::Failure},
  };
  FCryptoContext Context;
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    FAesGcmVector Vector = *Found;
    const auto Flip = [](FBytes& Bytes, int32 Bit) {
      if (Bit >= 0) {
        // Bit n flips bit n % 8 of byte n / 8. For example, bit 511 is bit 7 of byte 63, the last
        // bit of the 64-byte ciphertext, and bit 127 is the last bit of the 16-byte tag.
        Bytes[static_cast<std::size_t>(Bit / 8)] ^= static_cast<uint8>(1u << (Bit % 8));
      }
    };
    Flip(Vector.Ciphertext, C.CiphertextBit);
    Flip(Vector.Tag, C.TagBit);
    // Bit 200 is bit 0 of byte 25, so the key differs in one bit and the tag no longer matches.
    Flip(Vector.Key, C.KeyBit);
    std::unique_ptr<IStreamDecryptor> Decryptor =
        Context.CreateGcmDecryptor(ViewOf(Vector.Key), ViewOf(Vector.Iv), ViewOf(Vector.Tag));
    ASSERT_NE(Decryptor, nullptr);
    FBytes Plaintext;
    bool bUpdated = false;
    EXPECT_EQ(DecryptOneShot(*Decryptor, Vector.Ciphertext, Plaintext, bUpdated), C.Expected);
    EXPECT_TRUE(bUpdated);
  }
}

TEST(AesGcmDecryptorTest, OutputNeedsOneSpareByte) {
  FBytes Key(32, 0x11), Iv(12, 0x22), Tag(16, 0x33), Ciphertext(1000, 0x44);
  FCryptoContext Context;
  std::unique_ptr<IStreamDecryptor> Decryptor =
      Context.CreateGcmDecryptor(ViewOf(Key), ViewOf(Iv), ViewOf(Tag));
  ASSERT_NE(Decryptor, nullptr);
  // The size asked for is the input length plus one, which the refused and accepted Updates below
  // check from both sides.
  EXPECT_EQ(Decryptor->GetUpdateOutputSize(ViewOf(Ciphertext)), 1001);
  // Sizes past the 32-bit range saturate instead of wrapping.
  EXPECT_EQ(Decryptor->GetUpdateOutputSize(
                FByteView(Ciphertext.data(), std::numeric_limits<int32>::max())),
            std::numeric_limits<int32>::max());

  FBytes Output(1001, 0xee);
  int32 Written = -1;
  // An output view of 1000 bytes, one short of the size asked for, is refused with Written 0 and
  // Output left entirely at its 0xee fill.
  EXPECT_EQ(Decryptor->Update(ViewOf(Ciphertext), FByteView(Output.data(), 1000), Written),
            ECryptoResult::Failure);
  EXPECT_EQ(Written, 0);
  EXPECT_EQ(Output, FBytes(1001, 0xee));
  // With all 1001 bytes the same update succeeds and reports only the 1000 bytes actually
  // produced.
  EXPECT_EQ(Decryptor->Update(ViewOf(Ciphertext), ViewOf(Output), Written), ECryptoResult::Success);
  EXPECT_EQ(Written, 1000);
}

TEST(AesGcmDecryptorTest, SetAuthTagReplacesTheExpectedTag) {
  std::vector<FAesGcmVector> Vectors;
  ASSERT_TRUE(LoadAesGcmVectors(Vectors));
  const FAesGcmVector& Vector = Vectors.front();
  ASSERT_TRUE(Vector.bValid);
  FCryptoContext Context;
  const FBytes WrongTag(16, 0);
  std::unique_ptr<IStreamDecryptor> Decryptor =
      Context.CreateGcmDecryptor(ViewOf(Vector.Key), ViewOf(Vector.Iv), ViewOf(WrongTag));
  ASSERT_NE(Decryptor, nullptr);
  // A 15-byte tag is refused; only the full 16-byte tag replaces WrongTag, and the successful
  // decryption below shows the replacement took effect.
  EXPECT_EQ(Decryptor->SetAuthTag(FByteView(Vector.Tag.data(), 15)), ECryptoResult::Failure);
  EXPECT_EQ(Decryptor->SetAuthTag(ViewOf(Vector.Tag)), ECryptoResult::Success);
  FBytes Plaintext;
  bool bUpdated = false;
  EXPECT_EQ(DecryptOneShot(*Decryptor, Vector.Ciphertext, Plaintext, bUpdated),
            ECryptoResult::Success);
}
