// The OpenSSL layer of stream encryption: context ownership, state checks, update and tag output.
#include "EvpEncryptorBase.h"

#include "EvpCipherInternal.h"

FEvpEncryptorBase::FEvpEncryptorBase()
    : Context(EVP_CIPHER_CTX_new()), State(EvpStateNotInitialized) {}

FEvpEncryptorBase::~FEvpEncryptorBase() {
  // Freeing the context also wipes the key schedule.
  EVP_CIPHER_CTX_free(Context);
}

int32 FEvpEncryptorBase::GetBlockSize() const {
  return EVP_CIPHER_CTX_block_size(Context);
}

int32 FEvpEncryptorBase::GetIvSize() const {
  return EVP_CIPHER_CTX_iv_length(Context);
}

bool FEvpEncryptorBase::InitializeCipher(const EVP_CIPHER* Cipher, FByteView Key, FByteView Iv) {
  if (Context == nullptr || State != EvpStateNotInitialized) {
    return false;
  }
  if (EVP_EncryptInit_ex(Context, Cipher, nullptr, Key.Data, Iv.Data) != 1) {
    return false;
  }
  State = EvpStateInitialized;
  return true;
}

ECryptoResult FEvpEncryptorBase::GenerateAuthTag(FByteView Output, int32& Written) {
  Written = 0;
  const int32 TagSize = GetAuthTagSize();
  if (State != EvpStateFinalized || Output.Count < TagSize) {
    return ECryptoResult::Failure;
  }
  if (EVP_CIPHER_CTX_ctrl(Context, EVP_CTRL_GCM_GET_TAG, TagSize, Output.Data) != 1) {
    return ECryptoResult::Failure;
  }
  Written += TagSize;
  return ECryptoResult::Success;
}

ECryptoResult FEvpEncryptorBase::Update(FByteView Input, FByteView Output, int32& Written) {
  return RunEvpUpdate(EVP_EncryptUpdate, Context, State, GetUpdateOutputSize(Input), Input, Output,
                      Written);
}

ECryptoResult FEvpEncryptorBase::Finalize(FByteView Output, int32& Written) {
  const ECryptoResult Result =
      RunEvpFinal(EVP_EncryptFinal_ex, Context, State, GetFinalizeOutputSize(), Output, Written);
  if (Result == ECryptoResult::Success) {
    State = EvpStateFinalized;
  }
  return Result;
}
