// The OpenSSL layer of stream decryption: state checks, update and tag check.
#include "EvpDecryptorBase.h"

int32 FEvpDecryptorBase::GetBlockSize() const {
  return EvpContext.GetBlockSize();
}

int32 FEvpDecryptorBase::GetIvSize() const {
  return EvpContext.GetIvSize();
}

bool FEvpDecryptorBase::InitializeCipher(const EVP_CIPHER* Cipher, FByteView Key, FByteView Iv) {
  return EvpContext.Initialize(EVP_DecryptInit_ex, Cipher, Key, Iv);
}

ECryptoResult FEvpDecryptorBase::SetAuthTag(FByteView Tag) {
  if (EvpContext.GetState() != EvpStateInitialized || Tag.Count != GetAuthTagSize()) {
    return ECryptoResult::Failure;
  }
  return ToCryptoResult(
      EVP_CIPHER_CTX_ctrl(EvpContext.Get(), EVP_CTRL_GCM_SET_TAG, Tag.Count, Tag.Data));
}

ECryptoResult FEvpDecryptorBase::Update(FByteView Input, FByteView Output, int32& Written) {
  return EvpContext.Update(EVP_DecryptUpdate, GetUpdateOutputSize(Input), Input, Output, Written);
}

ECryptoResult FEvpDecryptorBase::Finalize(FByteView Output, int32& Written) {
  // The state stays initialised whatever the verdict: a decryptor is never finalised for good.
  return EvpContext.Finalize(EVP_DecryptFinal_ex, GetFinalizeOutputSize(), Output, Written);
}
