// The owned OpenSSL cipher context and its checked calls, shared by both cipher directions.
#include "EvpCipherInternal.h"

#include <limits>

// Update and Finalize pass &Written, an int32*, straight to OpenSSL's int* parameter, which is
// only sound while the two types match in size.
static_assert(sizeof(int32) == sizeof(int), "Written counts are handed to OpenSSL as int");

// Example: 3,000,000,000 becomes 2,147,483,647, while 100 stays 100; negative sizes pass through
// unchanged.
int32 ClampOutputSize(int64 Size) {
  constexpr int64 Largest = std::numeric_limits<int32>::max();
  return static_cast<int32>(Size > Largest ? Largest : Size);
}

FEvpCipherContext::FEvpCipherContext()
    : Context(EVP_CIPHER_CTX_new()), State(EvpStateNotInitialized) {}

FEvpCipherContext::~FEvpCipherContext() {
  EVP_CIPHER_CTX_free(Context);
}

int32 FEvpCipherContext::GetBlockSize() const {
  return EVP_CIPHER_CTX_block_size(Context);
}

int32 FEvpCipherContext::GetIvSize() const {
  return EVP_CIPHER_CTX_iv_length(Context);
}

bool FEvpCipherContext::Initialize(FEvpInitCall Call, const EVP_CIPHER* Cipher, FByteView Key,
                                   FByteView Iv) {
  // Keying happens only once: a second call fails even after a successful first one, and a null
  // context is refused here.
  if (Context == nullptr || State != EvpStateNotInitialized) {
    return false;
  }
  // The null engine selects OpenSSL's default implementation of the cipher.
  if (Call(Context, Cipher, nullptr, Key.Data, Iv.Data) != 1) {
    return false;
  }
  State = EvpStateInitialized;
  return true;
}

ECryptoResult FEvpCipherContext::Update(FEvpUpdateCall Call, int32 RequiredOutput, FByteView Input,
                                        FByteView Output, int32& Written) {
  Written = 0;
  if (State != EvpStateInitialized) {
    return ECryptoResult::Failure;
  }
  // A negative count is refused before it reaches OpenSSL's int, and a short output is refused
  // before any byte is processed, so the stream is unchanged.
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
    // Reset here so that a failed call never reports a count that OpenSSL may have written before
    // failing.
    Written = 0;
  }
  return Result;
}

ECryptoResult FEvpCipherContext::Finalize(FEvpFinalCall Call, int32 RequiredOutput,
                                          FByteView Output, int32& Written) {
  Written = 0;
  // The state is left as it is; each caller decides what a successful finalisation means for it.
  if (State != EvpStateInitialized || Output.Count < RequiredOutput) {
    return ECryptoResult::Failure;
  }
  const ECryptoResult Result = ToCryptoResult(Call(Context, Output.Data, &Written));
  if (Result != ECryptoResult::Success) {
    Written = 0;
  }
  return Result;
}
