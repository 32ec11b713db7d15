// IRsaCryptoFeature: the RSA service published in the feature registry under
// "EngineCryptoFeature", for code that should not depend on the crypto module by name.
#pragma once

#include "ByteView.h"
#include "CoreTypes.h"
#include "CryptoContext.h"
#include "containers/Array.h"

inline constexpr const TCHAR* RsaCryptoFeatureName = u"EngineCryptoFeature";

// The RSA operations answer exactly as the FCryptoContext operations of the same name. The first
// of them loads "PlatformCrypto" if needed and makes the context they share; that step takes no
// lock, so the feature is used from one thread at a time.
class IRsaCryptoFeature {
 public:
  // Destroys the held context, if any; the next request makes a new one.
  virtual void ReleaseContext() = 0;
  virtual RsaKeyHandle CreateRsaKey(FByteView PublicExponent, FByteView PrivateExponent,
                                    FByteView Modulus) = 0;
  virtual void FreeRsaKey(RsaKeyHandle Key) = 0;
  virtual int32 GetRsaKeySize(RsaKeyHandle Key) = 0;
  virtual int32 GetRsaMaxDataSize(RsaKeyHandle Key) = 0;
  virtual int32 RsaEncryptPublic(FByteView Source, TArray<uint8>& Destination,
                                 RsaKeyHandle Key) = 0;
  virtual int32 RsaEncryptPrivate(FByteView Source, TArray<uint8>& Destination,
                                  RsaKeyHandle Key) = 0;
  virtual int32 RsaDecryptPublic(FByteView Source, TArray<uint8>& Destination,
                                 RsaKeyHandle Key) = 0;
  virtual int32 RsaDecryptPrivate(FByteView Source, TArray<uint8>& Destination,
                                  RsaKeyHandle Key) = 0;
  virtual ~IRsaCryptoFeature() = default;
};
