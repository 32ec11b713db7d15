// IStreamDecryptor: incremental authenticated decryption of one stream (one key, IV and tag).
#pragma once

#include "ByteView.h"
#include "CoreTypes.h"
#include "CryptoResult.h"
#include "modules/NameKey.h"

// Made by FCryptoContext::CreateGcmDecryptor with the expected tag already set. Call Update any
// number of times, sizing each output view with GetUpdateOutputSize, then Finalize once: its
// result is the verdict on the whole stream. Nothing produced is authenticated before that.
// Operations set Written to 0 first and never allocate. One thread at a time.
class IStreamDecryptor {
 public:
  virtual ~IStreamDecryptor() = default;

  virtual FNameKey GetCipherName() const = 0;
  virtual int32 GetBlockSize() const = 0;
  virtual int32 GetIvSize() const = 0;
  virtual int32 GetAuthTagSize() const = 0;
  // Replaces the expected tag; the tag must be exactly GetAuthTagSize bytes.
  virtual ECryptoResult SetAuthTag(FByteView Tag) = 0;
  virtual int32 GetUpdateOutputSize(FByteView Input) const = 0;
  // Fails without processing anything when Output is smaller than GetUpdateOutputSize(Input).
  virtual ECryptoResult Update(FByteView Input, FByteView Output, int32& Written) = 0;
  virtual int32 GetFinalizeOutputSize() const = 0;
  // Verifies the tag; fails when the tag or any processed ciphertext byte does not match.
  virtual ECryptoResult Finalize(FByteView Output, int32& Written) = 0;
};
