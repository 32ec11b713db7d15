// AES-256-GCM encryption: creation checks in order, then the sizes of this cipher.
#include "AesGcmEncryptor.h"

#include "AesGcmInternal.h"
#include "EvpCipherInternal.h"

std::unique_ptr<IStreamEncryptor> FAesGcmEncryptor::Create(FByteView Key, FByteView Iv) {
  const EVP_CIPHER* Cipher = EVP_aes_256_gcm();
  // The sizes are checked before anything is allocated, so a bad key or IV costs no object.
  if (!AcceptsAesGcmKeyAndIv(Cipher, Key, Iv)) {
    return nullptr;
  }
  std::unique_ptr<FAesGcmEncryptor> Encryptor(new FAesGcmEncryptor());
  // On failure the unique_ptr frees the unfinished object.
  if (!Encryptor->InitializeCipher(Cipher, Key, Iv)) {
    return nullptr;
  }
  return Encryptor;
}

FNameKey FAesGcmEncryptor::GetCipherName() const {
  return MakeAesGcmCipherName();
}

int32 FAesGcmEncryptor::GetAuthTagSize() const {
  return AesGcmTagSize;
}

int32 FAesGcmEncryptor::GetUpdateOutputSize(FByteView Input) const {
  // Input plus one block less a byte, clamped: with a block size of 16, 100 bytes need 115.
  return ClampOutputSize(static_cast<int64>(Input.Count) + GetBlockSize() - 1);
}

int32 FAesGcmEncryptor::GetFinalizeOutputSize() const {
  // Nothing is reserved for finalize; the tag length comes from GetAuthTagSize.
  return 0;
}
