// The RSA operations of the crypto context (PKCS #1 v1.5 padding over little-endian keys). OpenSSL
// 3 deprecates this RSA interface; this file alone asks for the 1.1.1 interface level.
#define OPENSSL_API_COMPAT 0x10101000L

#include <openssl/bn.h>
#include <openssl/rsa.h>

#include "CryptoContext.h"

static_assert(RSA_PKCS1_PADDING == 1, "the padding value is part of the key contract");

namespace {

using FRsaCall = int (*)(int, const unsigned char*, unsigned char*, RSA*, int);

// Sizes the destination, runs the call, and turns every library failure into -1 with the
// destination emptied.
int32 RunRsaCall(FRsaCall Call, int32 DestinationSize, bool bCutToResult, FByteView Source,
                 TArray<uint8>& Destination, RsaKeyHandle Key) {
  if (Key == nullptr || Source.Count < 0) {
    Destination.Empty();
    return -1;
  }
  // A modulus shorter than the padding gives a negative room; the library then refuses the call.
  Destination.SetNum(DestinationSize > 0 ? DestinationSize : 0);
  const int Result = Call(Source.Count, Source.Data, Destination.GetData(), Key, RSA_PKCS1_PADDING);
  if (Result < 0) {
    Destination.Empty();
    return -1;
  }
  if (bCutToResult) {
    Destination.SetNum(Result);
  }
  return Result;
}

BIGNUM* MakeNumber(FByteView LittleEndian) {
  BIGNUM* Number = BN_new();
  if (Number != nullptr && BN_lebin2bn(LittleEndian.Data, LittleEndian.Count, Number) == nullptr) {
    BN_free(Number);
    return nullptr;
  }
  return Number;
}

}  // namespace

RsaKeyHandle FCryptoContext::CreateRsaKey(FByteView PublicExponent, FByteView PrivateExponent,
                                          FByteView Modulus) {
  RSA* Key = RSA_new();
  if (Key == nullptr) {
    return nullptr;
  }
  BIGNUM* E = PublicExponent.Count > 0 ? MakeNumber(PublicExponent) : nullptr;
  BIGNUM* D = PrivateExponent.Count > 0 ? MakeNumber(PrivateExponent) : nullptr;
  BIGNUM* N = MakeNumber(Modulus);
  // OpenSSL adopts the numbers only when it accepts the set; a key without a modulus or a public
  // exponent is refused, and handing it out would crash the first size query.
  if (RSA_set0_key(Key, N, E, D) != 1) {
    BN_free(N);
    BN_free(E);
    BN_clear_free(D);
    RSA_free(Key);
    return nullptr;
  }
  return Key;
}

void FCryptoContext::FreeRsaKey(RsaKeyHandle Key) {
  RSA_free(Key);
}

int32 FCryptoContext::GetRsaKeySize(RsaKeyHandle Key) {
  return Key != nullptr ? RSA_size(Key) : -1;
}

int32 FCryptoContext::GetRsaMaxDataSize(RsaKeyHandle Key) {
  return Key != nullptr ? RSA_size(Key) - RSA_PKCS1_PADDING_SIZE : -1;
}

int32 FCryptoContext::RsaEncryptPublic(FByteView Source, TArray<uint8>& Destination,
                                       RsaKeyHandle Key) {
  return RunRsaCall(RSA_public_encrypt, GetRsaKeySize(Key), false, Source, Destination, Key);
}

int32 FCryptoContext::RsaEncryptPrivate(FByteView Source, TArray<uint8>& Destination,
                                        RsaKeyHandle Key) {
  return RunRsaCall(RSA_private_encrypt, GetRsaKeySize(Key), false, Source, Destination, Key);
}

int32 FCryptoContext::RsaDecryptPublic(FByteView Source, TArray<uint8>& Destination,
                                       RsaKeyHandle Key) {
  return RunRsaCall(RSA_public_decrypt, GetRsaMaxDataSize(Key), true, Source, Destination, Key);
}

int32 FCryptoContext::RsaDecryptPrivate(FByteView Source, TArray<uint8>& Destination,
                                        RsaKeyHandle Key) {
  return RunRsaCall(RSA_private_decrypt, GetRsaMaxDataSize(Key), true, Source, Destination, Key);
}
