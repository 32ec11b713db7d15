// The OpenSSL layer of stream encryption: state checks, update and tag output.
#include "EvpEncryptorBase.h"

int32 FEvpEncryptorBase::GetBlockSize() const {
  return EvpContext.GetBlockSize();
}

int32 FEvpEncryptorBase::GetIvSize() const {
  return EvpContext.GetIvSize();
}

bool FEvpEncryptorBase::InitializeCipher(const EVP_CIPHER* Cipher, FByteView Key, FByteView Iv) {
  return EvpContext.Initialize(EVP_EncryptInit_ex, Cipher, Key, Iv);
}

ECryptoResult FEvpEncryptorBase::GenerateAuthTag(FByteView Output, int32& Written) {
  Written = 0;
  const int32 TagSize = GetAuthTagSize();
  // A tag exists only after a successful Finalize, which is the only place the state becomes
  // EvpStateFinalized.
  if (EvpContext.GetState() != EvpStateFinalized || Output.Count < TagSize) {
    return ECryptoResult::Failure;
  }
  if (EVP_CIPHER_CTX_ctrl(EvpContext.Get(), EVP_CTRL_GCM_GET_TAG, TagSize, Output.Data) != 1) {
    return ECryptoResult::Failure;
  }
  // Written was set to 0 above, so it now equals TagSize exactly.
  Written += TagSize;
  return ECryptoResult::Success;
}

ECryptoResult FEvpEncryptorBase::Update(FByteView Input, FByteView Output, int32& Written) {
  // RequiredOutput comes from the subclass's GetUpdateOutputSize, so the output check follows each
  // cipher's own sizing rule.
  return EvpContext.Update(EVP_EncryptUpdate, GetUpdateOutputSize(Input), Input, Output, Written);
}

ECryptoResult FEvpEncryptorBase::Finalize(FByteView Output, int32& Written) {
  const ECryptoResult Result =
      EvpContext.Finalize(EVP_EncryptFinal_ex, GetFinalizeOutputSize(), Output, Written);
  if (Result == ECryptoResult::Success) {
    // From here on, Update and Finalize fail their initialised-state check, and GenerateAuthTag
    // becomes possible; a failed Finalize leaves the stream open.
    EvpContext.SetState(EvpStateFinalized);
  }
  return Result;
}
