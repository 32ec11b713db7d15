// IStreamEncryptor: incremental authenticated encryption of one stream (one key and IV).
#pragma once

#include "ByteView.h"
#include "CoreTypes.h"
#include "CryptoResult.h"
#include "modules/NameKey.h"

// Made by FCryptoContext::CreateGcmEncryptor. Call Update any number of times, sizing each output
// view with GetUpdateOutputSize, then Finalize once, then GenerateAuthTag. After Finalize, Update
// and Finalize fail. Operations set Written to 0 first and never allocate. One thread at a time.
class IStreamEncryptor {
 public:
  virtual ~IStreamEncryptor() = default;

  virtual FNameKey GetCipherName() const = 0;
  virtual int32 GetBlockSize() const = 0;
  virtual int32 GetIvSize() const = 0;
  virtual int32 GetAuthTagSize() const = 0;
  // Writes the tag to the start of Output; only after a successful Finalize.
  virtual ECryptoResult GenerateAuthTag(FByteView Output, int32& Written) = 0;
  virtual int32 GetUpdateOutputSize(FByteView Input) const = 0;
  // Fails without processing anything when Output is smaller than GetUpdateOutputSize(Input).
  virtual ECryptoResult Update(FByteView Input, FByteView Output, int32& Written) = 0;
  virtual int32 GetFinalizeOutputSize() const = 0;
  virtual ECryptoResult Finalize(FByteView Output, int32& Written) = 0;
};
