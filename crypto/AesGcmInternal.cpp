// The cipher name and creation checks shared by the AES-256-GCM classes.
#include "AesGcmInternal.h"

FNameKey MakeAesGcmCipherName() {
  return FNameKey(u"AES_256_GCM");
}

bool AcceptsAesGcmKeyAndIv(const EVP_CIPHER* Cipher, FByteView Key, FByteView Iv) {
  return Key.Count == EVP_CIPHER_key_length(Cipher) && Iv.Count >= EVP_CIPHER_iv_length(Cipher);
}
