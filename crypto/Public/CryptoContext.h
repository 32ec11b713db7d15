// FCryptoContext: the stateless front of the platform crypto: GCM cipher objects, random bytes
// and RSA with PKCS #1 v1.5 padding.
#pragma once

#include <memory>

#include "ByteView.h"
#include "CoreTypes.h"
#include "CryptoResult.h"
#include "StreamDecryptor.h"
#include "StreamEncryptor.h"
#include "containers/Array.h"

// OpenSSL's RSA object, kept opaque here.
struct rsa_st;
// Made by CreateRsaKey and released only by FreeRsaKey.
using RsaKeyHandle = rsa_st*;

// Holds no key, no library handle and no state: two contexts are interchangeable, and cipher
// objects made from one may outlive it. Obtained from FCryptoProviderModule::CreateCryptoContext.
//
// RSA operations return the library's byte count, or -1 with the destination emptied (count 0,
// storage released); a padding error while decrypting counts as -1.
class FCryptoContext {
 public:
  // Empty when the key is not 32 bytes, the IV shorter than 12 bytes (only the first 12 are
  // used) or the tag not 16 bytes, or when OpenSSL refuses them.
  std::unique_ptr<IStreamDecryptor> CreateGcmDecryptor(FByteView Key, FByteView Iv, FByteView Tag);
  // Empty when the key is not 32 bytes or the IV shorter than 12 bytes, or OpenSSL refuses them.
  std::unique_ptr<IStreamEncryptor> CreateGcmEncryptor(FByteView Key, FByteView Iv);

  // Fills the whole view from OpenSSL's self-seeding generator; on failure its bytes are
  // unspecified.
  ECryptoResult GenerateRandomBytes(FByteView Output);

  // The three numbers are little-endian (first byte least significant); an empty private
  // exponent makes a public key, an empty public exponent a private-only key.
  RsaKeyHandle CreateRsaKey(FByteView PublicExponent, FByteView PrivateExponent, FByteView Modulus);
  void FreeRsaKey(RsaKeyHandle Key);
  // Size of the modulus in bytes.
  int32 GetRsaKeySize(RsaKeyHandle Key);
  // The longest message that PKCS #1 v1.5 padding fits into one block: key size minus 11.
  int32 GetRsaMaxDataSize(RsaKeyHandle Key);

  // The destination ends with exactly the key size in bytes on success.
  int32 RsaEncryptPublic(FByteView Source, TArray<uint8>& Destination, RsaKeyHandle Key);
  int32 RsaEncryptPrivate(FByteView Source, TArray<uint8>& Destination, RsaKeyHandle Key);
  // The destination ends with exactly the returned length on success.
  int32 RsaDecryptPublic(FByteView Source, TArray<uint8>& Destination, RsaKeyHandle Key);
  int32 RsaDecryptPrivate(FByteView Source, TArray<uint8>& Destination, RsaKeyHandle Key);
};
