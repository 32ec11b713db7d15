// What the OpenSSL decryptor and encryptor layers share: the owned cipher context with its stream
// state, and the checked update and finalisation calls.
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

// The Decrypt and Encrypt flavours of EVP's init, update and final calls share these signatures.
using FEvpInitCall = int (*)(EVP_CIPHER_CTX*, const EVP_CIPHER*, ENGINE*, const unsigned char*,
                             const unsigned char*);
using FEvpUpdateCall = int (*)(EVP_CIPHER_CTX*, unsigned char*, int*, const unsigned char*, int);
using FEvpFinalCall = int (*)(EVP_CIPHER_CTX*, unsigned char*, int*);

// Every OpenSSL status counts as success only when it is exactly 1.
inline ECryptoResult ToCryptoResult(int Status) {
  return Status == 1 ? ECryptoResult::Success : ECryptoResult::Failure;
}

// An output size that a view can hold: sizes past the 32-bit range saturate instead of wrapping.
int32 ClampOutputSize(int64 Size);

// One OpenSSL cipher context, made with the object and freed with it (which wipes the key
// schedule), and the state of the stream it serves. Failed calls leave the state as it was.
class FEvpCipherContext {
 public:
  FEvpCipherContext();
  ~FEvpCipherContext();
  FEvpCipherContext(const FEvpCipherContext&) = delete;
  FEvpCipherContext& operator=(const FEvpCipherContext&) = delete;

  EVP_CIPHER_CTX* Get() const { return Context; }
  int32 GetState() const { return State; }
  void SetState(int32 NewState) { State = NewState; }
  int32 GetBlockSize() const;
  int32 GetIvSize() const;

  // Keys the context once, from the not-initialised state only.
  bool Initialize(FEvpInitCall Call, const EVP_CIPHER* Cipher, FByteView Key, FByteView Iv);
  // Processes Input into Output when initialised and Output holds at least RequiredOutput bytes;
  // otherwise processes nothing. Written is 0 unless the call succeeded.
  ECryptoResult Update(FEvpUpdateCall Call, int32 RequiredOutput, FByteView Input, FByteView Output,
                       int32& Written);
  ECryptoResult Finalize(FEvpFinalCall Call, int32 RequiredOutput, FByteView Output,
                         int32& Written);

 private:
  EVP_CIPHER_CTX* Context;
  int32 State;
};
