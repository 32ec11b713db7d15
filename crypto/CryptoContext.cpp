// The GCM and random-byte operations of the crypto context; the RSA ones live apart because they
// use OpenSSL's deprecated RSA interface.
#include "CryptoContext.h"

#include <openssl/rand.h>

#include "AesGcmDecryptor.h"
#include "AesGcmEncryptor.h"
#include "EvpCipherInternal.h"

std::unique_ptr<IStreamDecryptor> FCryptoContext::CreateGcmDecryptor(FByteView Key, FByteView Iv,
                                                                     FByteView Tag) {
  return FAesGcmDecryptor::Create(Key, Iv, Tag);
}

std::unique_ptr<IStreamEncryptor> FCryptoContext::CreateGcmEncryptor(FByteView Key, FByteView Iv) {
  return FAesGcmEncryptor::Create(Key, Iv);
}

ECryptoResult FCryptoContext::GenerateRandomBytes(FByteView Output) {
  // A negative count would reach the generator as a huge size.
  if (Output.Count < 0) {
    return ECryptoResult::Failure;
  }
  // RAND_bytes answers -1 when the library has no random method; only 1 is success.
  return ToCryptoResult(RAND_bytes(Output.Data, Output.Count));
}
