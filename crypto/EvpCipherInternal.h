// Steps shared by the OpenSSL decryptor and encryptor layers: the cipher state and the checked
// update and finalisation calls.
#pragma once

#include <openssl/evp.h>

#include "ByteView.h"
#include "CoreTypes.h"
#include "CryptoResult.h"

enum EEvpCipherState : int32 {
  EvpStateNotInitialized = 0,
  EvpStateInitialized = 1,
  // Reached by encryptors only: a decryptor stays initialised after its finalisation.
  EvpStateFinalized = 2,
};

// EVP_DecryptUpdate and EVP_EncryptUpdate, EVP_DecryptFinal_ex and EVP_EncryptFinal_ex.
using FEvpUpdateCall = int (*)(EVP_CIPHER_CTX*, unsigned char*, int*, const unsigned char*, int);
using FEvpFinalCall = int (*)(EVP_CIPHER_CTX*, unsigned char*, int*);

// Every OpenSSL status counts as success only when it is exactly 1.
inline ECryptoResult ToCryptoResult(int Status) {
  return Status == 1 ? ECryptoResult::Success : ECryptoResult::Failure;
}

// An output size that a view can hold: sizes past the 32-bit range saturate instead of wrapping.
int32 ClampOutputSize(int64 Size);

// Processes Input into Output when the state is initialised and Output holds at least
// RequiredOutput bytes; otherwise processes nothing. Written is 0 unless the call succeeded.
ECryptoResult RunEvpUpdate(FEvpUpdateCall Call, EVP_CIPHER_CTX* Context, int32 State,
                           int32 RequiredOutput, FByteView Input, FByteView Output, int32& Written);

ECryptoResult RunEvpFinal(FEvpFinalCall Call, EVP_CIPHER_CTX* Context, int32 State,
                          int32 RequiredOutput, FByteView Output, int32& Written);
