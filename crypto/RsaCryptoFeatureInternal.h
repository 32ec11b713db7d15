// FRsaCryptoFeature: the one implementation of IRsaCryptoFeature, a process-wide instance that is
// registered before main and reached by the crypto module's shut-down.
#pragma once

#include <memory>

#include "CryptoContext.h"
#include "RsaCryptoFeature.h"

class FRsaCryptoFeature final : public IRsaCryptoFeature {
 public:
  ~FRsaCryptoFeature() override = default;

  void ReleaseContext() override;
  RsaKeyHandle CreateRsaKey(FByteView PublicExponent, FByteView PrivateExponent,
                            FByteView Modulus) override;
  void FreeRsaKey(RsaKeyHandle Key) override;
  int32 GetRsaKeySize(RsaKeyHandle Key) override;
  int32 GetRsaMaxDataSize(RsaKeyHandle Key) override;
  int32 RsaEncryptPublic(FByteView Source, TArray<uint8>& Destination, RsaKeyHandle Key) override;
  int32 RsaEncryptPrivate(FByteView Source, TArray<uint8>& Destination, RsaKeyHandle Key) override;
  int32 RsaDecryptPublic(FByteView Source, TArray<uint8>& Destination, RsaKeyHandle Key) override;
  int32 RsaDecryptPrivate(FByteView Source, TArray<uint8>& Destination, RsaKeyHandle Key) override;

 private:
  // Loads "PlatformCrypto" when it is not loaded yet and makes the context on first use.
  FCryptoContext& GetContext();

  std::unique_ptr<FCryptoContext> Context;
};

// The process-wide instance.
FRsaCryptoFeature& GetRsaCryptoFeature();

// The feature's registry name, made once and kept.
const FNameKey& GetRsaCryptoFeatureKey();
