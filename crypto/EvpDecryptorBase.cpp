// The OpenSSL layer of stream decryption: context ownership, state checks, update and tag check.
#include "EvpDecryptorBase.h"

#include "EvpCipherInternal.h"

FEvpDecryptorBase::FEvpDecryptorBase()
    : Context(EVP_CIPHER_CTX_new()), State(EvpStateNotInitialized) {}

FEvpDecryptorBase::~FEvpDecryptorBase() {
  // Freeing the context also wipes the key schedule.
  EVP_CIPHER_CTX_free(Context);
}

int32 FEvpDecryptorBase::GetBlockSize() const {
  return EVP_CIPHER_CTX_block_size(Context);
}

int32 FEvpDecryptorBase::GetIvSize() const {
  return EVP_CIPHER_CTX_iv_length(Context);
}

bool FEvpDecryptorBase::InitializeCipher(const EVP_CIPHER* Cipher, FByteView Key, FByteView Iv) {
  if (Context == nullptr || State != EvpStateNotInitialized) {
    return false;
  }
  if (EVP_DecryptInit_ex(Context, Cipher, nullptr, Key.Data, Iv.Data) != 1) {
    return false;
  }
  State = EvpStateInitialized;
  return true;
}

ECryptoResult FEvpDecryptorBase::SetAuthTag(FByteView Tag) {
  if (State != EvpStateInitialized || Tag.Count != GetAuthTagSize()) {
    return ECryptoResult::Failure;
  }
  return ToCryptoResult(EVP_CIPHER_CTX_ctrl(Context, EVP_CTRL_GCM_SET_TAG, Tag.Count, Tag.Data));
}

ECryptoResult FEvpDecryptorBase::Update(FByteView Input, FByteView Output, int32& Written) {
  return RunEvpUpdate(EVP_DecryptUpdate, Context, State, GetUpdateOutputSize(Input), Input, Output,
                      Written);
}

ECryptoResult FEvpDecryptorBase::Finalize(FByteView Output, int32& Written) {
  // The state stays initialised whatever the verdict: a decryptor is never finalised for good.
  return RunEvpFinal(EVP_DecryptFinal_ex, Context, State, GetFinalizeOutputSize(), Output, Written);
}
