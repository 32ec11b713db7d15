// Checked update and finalisation calls shared by the OpenSSL cipher layers.
#include "EvpCipherInternal.h"

#include <limits>

static_assert(sizeof(int32) == sizeof(int), "Written counts are handed to OpenSSL as int");

int32 ClampOutputSize(int64 Size) {
  constexpr int64 Largest = std::numeric_limits<int32>::max();
  return static_cast<int32>(Size > Largest ? Largest : Size);
}

ECryptoResult RunEvpUpdate(FEvpUpdateCall Call, EVP_CIPHER_CTX* Context, int32 State,
                           int32 RequiredOutput, FByteView Input, FByteView Output,
                           int32& Written) {
  Written = 0;
  if (State != EvpStateInitialized) {
    return ECryptoResult::Failure;
  }
  if (Input.Count < 0 || Output.Count < RequiredOutput) {
    return ECryptoResult::Failure;
  }
  // OpenSSL takes input without an output pointer as additional authenticated data, which would
  // silently change the tag instead of processing the bytes.
  if (Input.Count > 0 && (Input.Data == nullptr || Output.Data == nullptr)) {
    return ECryptoResult::Failure;
  }
  const ECryptoResult Result =
      ToCryptoResult(Call(Context, Output.Data, &Written, Input.Data, Input.Count));
  if (Result != ECryptoResult::Success) {
    Written = 0;
  }
  return Result;
}

ECryptoResult RunEvpFinal(FEvpFinalCall Call, EVP_CIPHER_CTX* Context, int32 State,
                          int32 RequiredOutput, FByteView Output, int32& Written) {
  Written = 0;
  if (State != EvpStateInitialized || Output.Count < RequiredOutput) {
    return ECryptoResult::Failure;
  }
  const ECryptoResult Result = ToCryptoResult(Call(Context, Output.Data, &Written));
  if (Result != ECryptoResult::Success) {
    Written = 0;
  }
  return Result;
}
