// FEvpEncryptorBase: a stream encryptor over an OpenSSL EVP cipher context.
#pragma once

#include <openssl/evp.h>

#include "EvpCipherInternal.h"
#include "StreamEncryptor.h"

// Owns the cipher context for its whole life. The cipher itself, its name, tag size and output-size
// rules come from the class below.
class FEvpEncryptorBase : public IStreamEncryptor {
 public:
  int32 GetBlockSize() const override;
  int32 GetIvSize() const override;
  ECryptoResult GenerateAuthTag(FByteView Output, int32& Written) override;
  ECryptoResult Update(FByteView Input, FByteView Output, int32& Written) override;
  ECryptoResult Finalize(FByteView Output, int32& Written) override;

 protected:
  FEvpEncryptorBase() = default;

  // Keys the context once, from the not-initialised state only; false leaves the state as it was.
  bool InitializeCipher(const EVP_CIPHER* Cipher, FByteView Key, FByteView Iv);

 private:
  FEvpCipherContext EvpContext;
};
