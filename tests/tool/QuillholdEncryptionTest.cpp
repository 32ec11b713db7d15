// The end of an encryption: the tag and the real header over the placeholder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EncryptedFileArchiveWriter.h"
#include "QuillholdEncryptionInternal.h"
#include "QuillholdFileHeader.h"
#include "archives/MemoryReader.h"
#include "archives/MemoryWriter.h"

namespace {

// Passes bytes through unchanged and gives a tag of TagSize bytes, each 0xA5.
class FFixedTagEncryptor final : public IStreamEncryptor {
 public:
  explicit FFixedTagEncryptor(int32 InTagSize) : TagSize(InTagSize) {}

  FNameKey GetCipherName() const override { return FNameKey(u"FixedTag"); }
  int32 GetBlockSize() const override { return 1; }
  int32 GetIvSize() const override { return 12; }
  int32 GetAuthTagSize() const override { return TagSize; }
  // Fails when the buffer it is given is shorter than TagSize; otherwise writes TagSize bytes of
  // 0xA5, the fill the test later reads back from the header.
  ECryptoResult GenerateAuthTag(FByteView Output, int32& Written) override {
    Written = 0;
    if (Output.Count < TagSize) {
      return ECryptoResult::Failure;
    }
    std::memset(Output.Data, 0xA5, static_cast<size_t>(TagSize));
    Written = TagSize;
    return ECryptoResult::Success;
  }
  int32 GetUpdateOutputSize(FByteView Input) const override { return Input.Count; }
  // Copies input to output unchanged, so the payload bytes 1, 2, 3 land in the file as they are.
  ECryptoResult Update(FByteView Input, FByteView Output, int32& Written) override {
    std::memcpy(Output.Data, Input.Data, static_cast<size_t>(Input.Count));
    Written = Input.Count;
    return ECryptoResult::Success;
  }
  int32 GetFinalizeOutputSize() const override { return 0; }
  // Adds no bytes at the end, so the payload stays exactly 3 bytes long.
  ECryptoResult Finalize(FByteView Output, int32& Written) override {
    Written = 0;
    return ECryptoResult::Success;
  }

 private:
  int32 TagSize;
};

}  // namespace

// Only a 16-byte tag fits the header; any other leaves a file that nothing can decrypt.
TEST(QuillholdEncryptionTest, SealsOnlyWithATagOfTheHeadersLength) {
  struct FCase {
    int32 TagSize;
    const char* Expected;
  };
  const char* TagFailure = "Error: error while generating auth tag.\n";
  const FCase Cases[] = {
      {16, nullptr},
      {0, TagFailure},
      {12, TagFailure},
      {32, TagFailure},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "tag of " << C.TagSize << " bytes");
    TArray<uint8> FileBytes;
    std::unique_ptr<FArchive> Inner = std::make_unique<FMemoryWriter>(FileBytes);
    std::unique_ptr<IStreamEncryptor> Encryptor = std::make_unique<FFixedTagEncryptor>(C.TagSize);
    std::unique_ptr<FEncryptedFileArchiveWriter> Archive =
        CreateEncryptedFileArchiveWriter(Inner, Encryptor);
    ASSERT_NE(Archive, nullptr);
    FQuillholdFileHeader Placeholder;
    // The placeholder header goes straight to the inner archive, ahead of the payload written
    // through the encrypting archive.
    SerializeQuillholdHeader(*Archive->GetInnerArchive(), Placeholder);
    uint8 Payload[3] = {1, 2, 3};
    Archive->SerializeBytes(Payload, sizeof(Payload));

    FQuillholdFileHeader Header;
    Header.Magic = QuillholdFileMagic;
    Header.Version = QuillholdFileVersion;
    // A null result means the file was sealed; otherwise it is the error text, compared as a
    // string with the row's expectation.
    const char* Failure = SealQuillholdFile(*Archive, Header, sizeof(Payload));
    EXPECT_EQ(std::string(Failure ? Failure : "(none)"),
              std::string(C.Expected ? C.Expected : "(none)"));
    if (C.Expected != nullptr) {
      continue;
    }
    // The writer is released before FileBytes is checked, so the checks see the file only after
    // the writer is done with it.
    Archive.reset();
    // Of the 45 bytes, 3 are the payload, which Update copied and Finalize added nothing to.
    ASSERT_EQ(FileBytes.Num(), 45);
    FMemoryReader Reader(FileBytes);
    FQuillholdFileHeader Written;
    SerializeQuillholdHeader(Reader, Written);
    EXPECT_FALSE(Reader.HasError());
    EXPECT_EQ(Written.Magic, QuillholdFileMagic);
    // PayloadSize 3 is the size handed to SealQuillholdFile, read back from the header that
    // replaced the placeholder.
    EXPECT_EQ(Written.PayloadSize, 3);
    // The first and last of the 16 tag bytes carry the 0xA5 fill, showing that the generated tag
    // reached the header.
    EXPECT_EQ(Written.AuthTag[0], 0xA5);
    EXPECT_EQ(Written.AuthTag[15], 0xA5);
  }
}
