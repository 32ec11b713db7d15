// The decryptions' copy loop over the async reader's ring buffer.
#include "PayloadCopyInternal.h"

#include <algorithm>

#include "AsyncReader.h"
#include "ProgressLineInternal.h"
#include "containers/Array.h"
#include "threads/ExitRequest.h"

namespace {
constexpr int32 CopyBufferSize = 65536;
// How long one wait for the reader's thread lasts before the loop looks at the exit request.
constexpr float WaitSeconds = 0.1f;
}  // namespace

EPayloadCopyResult CopyPayload(FAsyncReader& Reader, FArchive& Writer, int64 PayloadSize) {
  TArray<uint8> Buffer;
  Buffer.SetNumUninitialized(CopyBufferSize);
  int64 Copied = 0;
  while (Copied < PayloadSize) {
    if (Reader.GetAvailableBytes() <= 0 && !Reader.WaitForAvailableBytes(1, WaitSeconds)) {
      // A crashed reader thread never publishes again; the fault guard's exit request says so.
      if (Reader.HasError() || ExitRequested.load()) {
        return EPayloadCopyResult::ReadFailed;
      }
      continue;
    }
    const int64 Take = std::min(
        {PayloadSize - Copied, static_cast<int64>(CopyBufferSize), Reader.GetAvailableBytes()});
    Reader.SerializeBytes(Buffer.GetData(), Take);
    if (Reader.HasError()) {
      return EPayloadCopyResult::ReadFailed;
    }
    Writer.SerializeBytes(Buffer.GetData(), Take);
    if (Writer.HasError()) {
      return EPayloadCopyResult::WriteFailed;
    }
    Copied += Take;
    CountProgressBytes(Take);
  }
  return EPayloadCopyResult::Copied;
}
