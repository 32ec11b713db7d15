// Storage file fixtures over OpenSSL's EVP cipher interface.
#include "StorageFileFixtures.h"

#include <openssl/evp.h>

#include <memory>

namespace {

using FCipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Views the text as unsigned bytes for OpenSSL.
const unsigned char* Bytes(const std::string& Text) {
  return reinterpret_cast<const unsigned char*>(Text.data());
}

// Writable view. The string must already have its final size, because OpenSSL writes into this
// buffer directly.
unsigned char* Bytes(std::string& Text) {
  return reinterpret_cast<unsigned char*>(Text.data());
}

// Writes the lowest byte first. For example, 0x789C with Size 2 gives the bytes 9C 78.
void PutLittleEndian(std::string& Out, uint64_t Value, int Size) {
  for (int Index = 0; Index < Size; ++Index) {
    Out.push_back(static_cast<char>(Value >> (8 * Index)));
  }
}

// Walks from the highest byte down, so the bytes 9C 78 read back as 0x789C.
uint64_t GetLittleEndian(const std::string& In, size_t Offset, int Size) {
  uint64_t Value = 0;
  for (int Index = Size - 1; Index >= 0; --Index) {
    Value = (Value << 8) | static_cast<unsigned char>(In[Offset + Index]);
  }
  return Value;
}

}  // namespace

// GCM adds no padding, so the ciphertext is exactly as long as the plaintext. An empty plaintext
// skips the update and yields only a tag. Final writes no bytes here, and the tag can be read only
// after Final.
std::string GcmEncrypt(const std::string& Key, const std::string& Iv, const std::string& Plain,
                       std::string& Tag) {
  FCipherContext Context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  std::string Cipher(Plain.size(), '\0');
  int Length = 0;
  EVP_EncryptInit_ex(Context.get(), EVP_aes_256_gcm(), nullptr, Bytes(Key), Bytes(Iv));
  if (!Plain.empty()) {
    EVP_EncryptUpdate(Context.get(), Bytes(Cipher), &Length, Bytes(Plain),
                      static_cast<int>(Plain.size()));
  }
  EVP_EncryptFinal_ex(Context.get(), nullptr, &Length);
  Tag.assign(16, '\0');
  EVP_CIPHER_CTX_ctrl(Context.get(), EVP_CTRL_GCM_GET_TAG, 16, Bytes(Tag));
  return Cipher;
}

// The expected tag must be set before Final. The copy is needed because the control call takes a
// non-const pointer. Final returns 1 only when the computed tag matches.
bool GcmDecrypt(const std::string& Key, const std::string& Iv, const std::string& Cipher,
                const std::string& Tag, std::string& Plain) {
  FCipherContext Context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  Plain.assign(Cipher.size(), '\0');
  int Length = 0;
  EVP_DecryptInit_ex(Context.get(), EVP_aes_256_gcm(), nullptr, Bytes(Key), Bytes(Iv));
  if (!Cipher.empty()) {
    EVP_DecryptUpdate(Context.get(), Bytes(Plain), &Length, Bytes(Cipher),
                      static_cast<int>(Cipher.size()));
  }
  std::string ExpectedTag = Tag;
  EVP_CIPHER_CTX_ctrl(Context.get(), EVP_CTRL_GCM_SET_TAG, 16, Bytes(ExpectedTag));
  unsigned char Final[16];
  return EVP_DecryptFinal_ex(Context.get(), Final, &Length) == 1;
}

std::string BytesFromHex(const std::string& Hex) {
  // ORing with 0x20 folds case, so 'A' (0x41) becomes 'a' and "4F" gives 4*16+15 = 79. A trailing
  // odd digit is dropped.
  auto Nibble = [](char Digit) {
    if (Digit >= '0' && Digit <= '9') {
      return Digit - '0';
    }
    return (Digit | 0x20) - 'a' + 10;
  };
  std::string Result;
  for (size_t Index = 0; Index + 1 < Hex.size(); Index += 2) {
    Result.push_back(static_cast<char>(Nibble(Hex[Index]) * 16 + Nibble(Hex[Index + 1])));
  }
  return Result;
}

// Bytes of Key beyond the length of User stay as they are. For example, key byte 0x10 with 'A'
// (0x41) becomes 0x51.
std::string MixUserId(const std::string& Key, const std::string& User) {
  std::string Mixed = Key;
  for (size_t Index = 0; Index < Mixed.size() && Index < User.size(); ++Index) {
    Mixed[Index] = static_cast<char>(Mixed[Index] ^ User[Index]);
  }
  return Mixed;
}

// The header is magic, version, header size, Iv, the 16-byte tag and the 8-byte payload size. With
// a 12-byte Iv that comes to 42 bytes. A HeaderSize below the built length adds no padding and
// cuts nothing, and a set PayloadSize lets a test write a size that does not match.
std::string MakeQuillholdFile(const FQuillholdFixture& Fixture) {
  std::string Tag;
  const std::string Cipher = GcmEncrypt(Fixture.Key, Fixture.Iv, Fixture.Plain, Tag);
  const int64_t PayloadSize =
      Fixture.PayloadSize >= 0 ? Fixture.PayloadSize : static_cast<int64_t>(Fixture.Plain.size());
  std::string File;
  PutLittleEndian(File, Fixture.Magic, 2);
  PutLittleEndian(File, Fixture.Version, 2);
  PutLittleEndian(File, static_cast<uint16_t>(Fixture.HeaderSize), 2);
  File += Fixture.Iv;
  File += Tag;
  PutLittleEndian(File, static_cast<uint64_t>(PayloadSize), 8);
  while (static_cast<int64_t>(File.size()) < Fixture.HeaderSize) {
    File.push_back('\xEE');
  }
  return File + Cipher;
}

// The whole 16-byte IvField is written, but only its first 12 bytes feed GCM, so the header is 44
// bytes long.
std::string MakeVornholdFile(const FVornholdFixture& Fixture) {
  std::string Tag;
  const std::string Cipher =
      GcmEncrypt(Fixture.Key, Fixture.IvField.substr(0, 12), Fixture.Plain, Tag);
  const int64_t PayloadSize =
      Fixture.PayloadSize >= 0 ? Fixture.PayloadSize : static_cast<int64_t>(Fixture.Plain.size());
  std::string File;
  PutLittleEndian(File, Fixture.Magic, 2);
  PutLittleEndian(File, static_cast<uint16_t>(Fixture.Version), 2);
  File += Fixture.IvField;
  File += Tag;
  PutLittleEndian(File, static_cast<uint64_t>(PayloadSize), 8);
  return File + Cipher;
}

// The size check comes first, so the subtraction cannot wrap. The nonce sits at bytes 6 to 18, the
// tag at 18 to 34, the payload size at 34 to 42, and the ciphertext starts at 42.
bool OpenQuillholdFile(const std::string& Key, const std::string& File, std::string& Plain) {
  if (File.size() < 42 || GetLittleEndian(File, 0, 2) != 0x789C ||
      GetLittleEndian(File, 2, 2) != 1 || GetLittleEndian(File, 4, 2) != 42 ||
      GetLittleEndian(File, 34, 8) != File.size() - 42) {
    return false;
  }
  return GcmDecrypt(Key, File.substr(6, 12), File.substr(42), File.substr(18, 16), Plain);
}
