// AES-256-GCM decryption: creation checks in order, then the sizes of this cipher.
#include "AesGcmDecryptor.h"

#include "AesGcmInternal.h"
#include "EvpCipherInternal.h"

std::unique_ptr<IStreamDecryptor> FAesGcmDecryptor::Create(FByteView Key, FByteView Iv,
                                                           FByteView Tag) {
  const EVP_CIPHER* Cipher = EVP_aes_256_gcm();
  // Refusals that need no object come first, so nothing is allocated for them.
  if (!AcceptsAesGcmKeyAndIv(Cipher, Key, Iv) || Tag.Count < AesGcmTagSize) {
    return nullptr;
  }
  std::unique_ptr<FAesGcmDecryptor> Decryptor(new FAesGcmDecryptor());
  if (!Decryptor->InitializeCipher(Cipher, Key, Iv)) {
    return nullptr;
  }
  // The expected tag is known to the cipher before the first byte is decrypted.
  if (Decryptor->SetAuthTag(Tag) != ECryptoResult::Success) {
    return nullptr;
  }
  return Decryptor;
}

FNameKey FAesGcmDecryptor::GetCipherName() const {
  return MakeAesGcmCipherName();
}

int32 FAesGcmDecryptor::GetAuthTagSize() const {
  return AesGcmTagSize;
}

int32 FAesGcmDecryptor::GetUpdateOutputSize(FByteView Input) const {
  return ClampOutputSize(static_cast<int64>(Input.Count) + GetBlockSize());
}

int32 FAesGcmDecryptor::GetFinalizeOutputSize() const {
  return 0;
}
