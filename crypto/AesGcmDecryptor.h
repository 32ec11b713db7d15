// FAesGcmDecryptor: AES-256-GCM decryption without additional authenticated data.
#pragma once

#include <memory>

#include "EvpDecryptorBase.h"

class FAesGcmDecryptor final : public FEvpDecryptorBase {
 public:
  // Empty unless the key is 32 bytes, the IV at least 12 (only the first 12 are used) and the tag
  // exactly 16 bytes, and OpenSSL accepts them. The tag is set before anything is decrypted.
  static std::unique_ptr<IStreamDecryptor> Create(FByteView Key, FByteView Iv, FByteView Tag);

  FNameKey GetCipherName() const override;
  int32 GetAuthTagSize() const override;
  int32 GetUpdateOutputSize(FByteView Input) const override;
  int32 GetFinalizeOutputSize() const override;

 private:
  FAesGcmDecryptor() = default;
};
