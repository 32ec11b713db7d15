// The crypto context: cipher creation checks, random bytes and RSA with PKCS #1 v1.5 padding.
#include <gtest/gtest.h>
#include <openssl/crypto.h>

#include "CryptoContext.h"
#include "WycheproofVectors.h"

namespace {

// Copies the array's bytes into an FBytes, so results compare by element with the vectors' byte
// strings in EXPECT_EQ.
FBytes ToBytes(const TArray<uint8>& Array) {
  return FBytes(Array.begin(), Array.end());
}

// The Wycheproof RSA-2048 key, released with the fixture.
class CryptoContextRsaTest : public testing::Test {
 protected:
  // ASSERT_TRUE here ends SetUp at the first failure and skips the test body, so no test runs with
  // missing vectors or keys.
  void SetUp() override {
    ASSERT_TRUE(LoadRsaVectors(KeyBytes, Vectors));
    PrivateKey = Context.CreateRsaKey(ViewOf(KeyBytes.PublicExponent),
                                      ViewOf(KeyBytes.PrivateExponent), ViewOf(KeyBytes.Modulus));
    // An empty private exponent yields a key that only holds the public half, used for encryption
    // and signature checks.
    PublicKey = Context.CreateRsaKey(ViewOf(KeyBytes.PublicExponent), FByteView(),
                                     ViewOf(KeyBytes.Modulus));
    ASSERT_NE(PrivateKey, nullptr);
    ASSERT_NE(PublicKey, nullptr);
  }
  void TearDown() override {
    Context.FreeRsaKey(PrivateKey);
    Context.FreeRsaKey(PublicKey);
  }

  // A single context serves both keys and every call in a test; the handles are released in
  // TearDown through this same context.
  FCryptoContext Context;
  FRsaVectorKey KeyBytes;
  std::vector<FRsaVector> Vectors;
  RsaKeyHandle PrivateKey = nullptr;
  RsaKeyHandle PublicKey = nullptr;
};

}  // namespace

TEST(CryptoContextTest, RefusesCipherSizesInCreation) {
  struct FCase {
    int32 KeyCount;
    int32 IvCount;
    int32 TagCount;
    bool bDecryptor;
    bool bEncryptor;
  };
  // The key must be exactly 32 bytes, and the IV at least 12 bytes (11 is refused, 16 is
  // accepted). Only the decryptor sees the tag, which must be 16 bytes. For example, {32, 12, 15}
  // refuses the decryptor but still builds the encryptor, because the encryptor takes no tag.
  const FCase Cases[] = {
      {32, 12, 16, true, true},   {31, 12, 16, false, false}, {33, 12, 16, false, false},
      {32, 11, 16, false, false}, {32, 16, 16, true, true},   {32, 12, 15, false, true},
      {32, 12, 17, false, true},  {0, 0, 0, false, false},
  };
  // All three views start at this 64-byte buffer, which is longer than any size in the table; the
  // {0, 0, 0} row gives three empty views.
  const FBytes Bytes(64, 0x5c);
  FCryptoContext Context;
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message()
                 << "key " << C.KeyCount << " iv " << C.IvCount << " tag " << C.TagCount);
    const FByteView Key(Bytes.data(), C.KeyCount), Iv(Bytes.data(), C.IvCount),
        Tag(Bytes.data(), C.TagCount);
    EXPECT_EQ(Context.CreateGcmDecryptor(Key, Iv, Tag) != nullptr, C.bDecryptor);
    EXPECT_EQ(Context.CreateGcmEncryptor(Key, Iv) != nullptr, C.bEncryptor);
  }
}

TEST(CryptoContextTest, LongIvActsAsItsFirstTwelveBytes) {
  std::vector<FAesGcmVector> Vectors;
  ASSERT_TRUE(LoadAesGcmVectors(Vectors));
  // tcId 105: a valid 64-byte vector.
  const FAesGcmVector* Vector = FindAesGcmVector(Vectors, 105);
  ASSERT_NE(Vector, nullptr);
  FBytes LongIv = Vector->Iv;
  // The four bytes added after the vector's 12-byte IV must not change anything: the test expects
  // the ciphertext and tag of the plain vector.
  LongIv.insert(LongIv.end(), {0xde, 0xad, 0xbe, 0xef});

  FCryptoContext Context;
  std::unique_ptr<IStreamEncryptor> Encryptor =
      Context.CreateGcmEncryptor(ViewOf(Vector->Key), ViewOf(LongIv));
  ASSERT_NE(Encryptor, nullptr);
  FBytes Ciphertext(Vector->Message.size()), Tag(16);
  int32 Written = 0;
  ASSERT_EQ(Encryptor->Update(ViewOf(Vector->Message), ViewOf(Ciphertext), Written),
            ECryptoResult::Success);
  ASSERT_EQ(Encryptor->Finalize(FByteView(), Written), ECryptoResult::Success);
  // The tag comes out only after Finalize; its 16-byte buffer matches the size the decryptor
  // requires.
  ASSERT_EQ(Encryptor->GenerateAuthTag(ViewOf(Tag), Written), ECryptoResult::Success);
  EXPECT_EQ(Ciphertext, Vector->Ciphertext);
  EXPECT_EQ(Tag, Vector->Tag);

  std::unique_ptr<IStreamDecryptor> Decryptor =
      Context.CreateGcmDecryptor(ViewOf(Vector->Key), ViewOf(LongIv), ViewOf(Vector->Tag));
  ASSERT_NE(Decryptor, nullptr);
  // The buffer is one byte longer than the ciphertext, and Written reports how many bytes Update
  // really produced; the resize trims the buffer to that count before the comparison.
  FBytes Plaintext(Vector->Ciphertext.size() + 1);
  ASSERT_EQ(Decryptor->Update(ViewOf(Vector->Ciphertext), ViewOf(Plaintext), Written),
            ECryptoResult::Success);
  Plaintext.resize(static_cast<std::size_t>(Written));
  // Finalize is the step that checks the tag given at creation, so it is tested separately from
  // Update.
  EXPECT_EQ(Decryptor->Finalize(FByteView(), Written), ECryptoResult::Success);
  EXPECT_EQ(Plaintext, Vector->Message);
}

TEST(CryptoContextTest, CiphersOutliveTheirContext) {
  FBytes Key(32, 0x07), Iv(12, 0x08), Message(33, 0x09), Ciphertext(33), Tag(16);
  auto First = std::make_unique<FCryptoContext>();
  auto Second = std::make_unique<FCryptoContext>();
  EXPECT_NE(First.get(), Second.get());
  std::unique_ptr<IStreamEncryptor> Encryptor = First->CreateGcmEncryptor(ViewOf(Key), ViewOf(Iv));
  ASSERT_NE(Encryptor, nullptr);
  // The first context is destroyed before the encryptor is used, and the second one below before
  // the decryptor is used. Each cipher must therefore hold everything it needs on its own.
  First.reset();
  int32 Written = 0;
  EXPECT_EQ(Encryptor->Update(ViewOf(Message), ViewOf(Ciphertext), Written),
            ECryptoResult::Success);
  EXPECT_EQ(Encryptor->Finalize(FByteView(), Written), ECryptoResult::Success);
  EXPECT_EQ(Encryptor->GenerateAuthTag(ViewOf(Tag), Written), ECryptoResult::Success);

  std::unique_ptr<IStreamDecryptor> Decryptor =
      Second->CreateGcmDecryptor(ViewOf(Key), ViewOf(Iv), ViewOf(Tag));
  ASSERT_NE(Decryptor, nullptr);
  Second.reset();
  FBytes Plaintext(34);
  EXPECT_EQ(Decryptor->Update(ViewOf(Ciphertext), ViewOf(Plaintext), Written),
            ECryptoResult::Success);
  EXPECT_EQ(Decryptor->Finalize(FByteView(), Written), ECryptoResult::Success);
  // 34 bytes were given and 33 were written, so the unused last byte is cut before comparing with
  // the message.
  Plaintext.resize(33);
  EXPECT_EQ(Plaintext, Message);
}

TEST(CryptoContextTest, GenerateRandomBytesFillsTheView) {
  FCryptoContext Context;
  // Two 12-byte draws that both leave the whole sentinel pattern or agree have odds of 2^-96.
  FBytes First(12, 0xa5), Second(12, 0xa5);
  EXPECT_EQ(Context.GenerateRandomBytes(ViewOf(First)), ECryptoResult::Success);
  EXPECT_EQ(Context.GenerateRandomBytes(ViewOf(Second)), ECryptoResult::Success);
  EXPECT_NE(First, FBytes(12, 0xa5));
  EXPECT_NE(Second, FBytes(12, 0xa5));
  EXPECT_NE(First, Second);
  // A negative size is refused with Failure rather than treated as a length.
  EXPECT_EQ(Context.GenerateRandomBytes(FByteView(First.data(), -1)), ECryptoResult::Failure);
}

TEST_F(CryptoContextRsaTest, DecryptPrivateMatchesTheVectors) {
  // The test expects exactly 35 cases from the vector file, so a truncated file fails here instead
  // of passing on fewer cases.
  ASSERT_EQ(Vectors.size(), 35u);
  // OpenSSL 3.2 and later answer a bad padding block (tcId 9, 12-29) with a made-up message
  // ("implicit rejection"); 3.0 and 1.1.1 fail it with -1. Malformed ciphertexts fail on both.
  const bool bImplicitRejection = OpenSSL_version_num() >= 0x30200000L;
  for (const FRsaVector& Vector : Vectors) {
    SCOPED_TRACE(DescribeVector(Vector.TcId, Vector.Comment));
    TArray<uint8> Destination;
    // 300 bytes is more than the 256-byte modulus. On success the call shrinks the array to the
    // message length; on failure it empties it.
    Destination.SetNum(300);
    const int32 Result =
        Context.RsaDecryptPrivate(ViewOf(Vector.Ciphertext), Destination, PrivateKey);
    if (Vector.bValid) {
      EXPECT_EQ(Result, static_cast<int32>(Vector.Message.size()));
      EXPECT_EQ(ToBytes(Destination), Vector.Message);
    } else if (bImplicitRejection &&
               (Vector.TcId == 9 || (Vector.TcId >= 12 && Vector.TcId <= 29))) {
      EXPECT_GE(Result, 0);
      EXPECT_NE(ToBytes(Destination), Vector.Message);
    } else {
      // Failure returns -1 and also frees the storage: both Num and Capacity drop to 0.
      EXPECT_EQ(Result, -1);
      EXPECT_EQ(Destination.Num(), 0);
      EXPECT_EQ(Destination.Capacity(), 0);
    }
  }
}

TEST_F(CryptoContextRsaTest, EncryptsUpToTheMaximumAndDecryptsBack) {
  EXPECT_EQ(Context.GetRsaKeySize(PrivateKey), 256);
  // The modulus is 256 bytes (2048 bits), and PKCS #1 v1.5 padding takes at least 11 bytes, so 256
  // - 11 = 245 bytes of data fit.
  EXPECT_EQ(Context.GetRsaMaxDataSize(PrivateKey), 245);
  EXPECT_EQ(Context.GetRsaKeySize(PublicKey), 256);

  FBytes Message(245);
  for (std::size_t Index = 0; Index < Message.size(); ++Index) {
    // The product wraps to a byte, so the values vary along the message; for example, Index 37
    // gives 260, which is stored as 4.
    Message[Index] = static_cast<uint8>(Index * 7 + 1);
  }
  // Longer than needed before the call: encryption cuts to the modulus size, decryption to the
  // message length.
  TArray<uint8> Ciphertext, Plaintext;
  Ciphertext.SetNum(400);
  Plaintext.SetNum(400);
  ASSERT_EQ(Context.RsaEncryptPublic(ViewOf(Message), Ciphertext, PublicKey), 256);
  EXPECT_EQ(Ciphertext.Num(), 256);
  ASSERT_EQ(Context.RsaDecryptPrivate(FByteView(Ciphertext.GetData(), Ciphertext.Num()), Plaintext,
                                      PrivateKey),
            245);
  EXPECT_EQ(ToBytes(Plaintext), Message);

  // The signature direction: private encryption, public decryption.
  ASSERT_EQ(Context.RsaEncryptPrivate(FByteView(Message.data(), 20), Ciphertext, PrivateKey), 256);
  ASSERT_EQ(Context.RsaDecryptPublic(FByteView(Ciphertext.GetData(), Ciphertext.Num()), Plaintext,
                                     PublicKey),
            20);
  EXPECT_EQ(ToBytes(Plaintext), FBytes(Message.begin(), Message.begin() + 20));

  // One byte past the 245-byte maximum is refused, and the destination is emptied and freed just
  // as on a failed decryption.
  FBytes TooLong(246, 0x01);
  EXPECT_EQ(Context.RsaEncryptPublic(ViewOf(TooLong), Ciphertext, PublicKey), -1);
  EXPECT_EQ(Ciphertext.Num(), 0);
  EXPECT_EQ(Ciphertext.Capacity(), 0);
}

TEST_F(CryptoContextRsaTest, WrongKeyOrNoKeyEmptiesTheDestination) {
  FBytes Message(32, 0x42);
  TArray<uint8> Ciphertext, Plaintext;
  // The destination starts empty and the call grows it to the 256-byte modulus size.
  ASSERT_EQ(Context.RsaEncryptPrivate(ViewOf(Message), Ciphertext, PrivateKey), 256);

  // Same modulus, public exponent 3: the recovered block is not a valid signature block.
  const FBytes Three = {3};
  RsaKeyHandle WrongKey =
      Context.CreateRsaKey(ViewOf(Three), FByteView(), ViewOf(KeyBytes.Modulus));
  ASSERT_NE(WrongKey, nullptr);
  // Giving the array ten elements first makes the emptying on failure visible.
  Plaintext.SetNum(10);
  EXPECT_EQ(Context.RsaDecryptPublic(FByteView(Ciphertext.GetData(), Ciphertext.Num()), Plaintext,
                                     WrongKey),
            -1);
  EXPECT_EQ(Plaintext.Num(), 0);
  Context.FreeRsaKey(WrongKey);

  // Without a public exponent OpenSSL refuses the key, so there is no key to hand out.
  RsaKeyHandle Refused =
      Context.CreateRsaKey(FByteView(), ViewOf(KeyBytes.PrivateExponent), ViewOf(KeyBytes.Modulus));
  EXPECT_EQ(Refused, nullptr);
  // Both the size query and the decryption answer -1 when the handle is null, instead of failing
  // the process.
  EXPECT_EQ(Context.GetRsaKeySize(Refused), -1);
  Plaintext.SetNum(10);
  EXPECT_EQ(Context.RsaDecryptPrivate(ViewOf(Message), Plaintext, Refused), -1);
  EXPECT_EQ(Plaintext.Num(), 0);
}
