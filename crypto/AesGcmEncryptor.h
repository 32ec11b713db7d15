// FAesGcmEncryptor: AES-256-GCM encryption without additional authenticated data.
#pragma once

#include <memory>

#include "EvpEncryptorBase.h"

class FAesGcmEncryptor final : public FEvpEncryptorBase {
 public:
  // Empty unless the key is 32 bytes and the IV at least 12 (only the first 12 are used), and
  // OpenSSL accepts them.
  static std::unique_ptr<IStreamEncryptor> Create(FByteView Key, FByteView Iv);

  FNameKey GetCipherName() const override;
  int32 GetAuthTagSize() const override;
  int32 GetUpdateOutputSize(FByteView Input) const override;
  int32 GetFinalizeOutputSize() const override;

 private:
  FAesGcmEncryptor() = default;
};
