// The procedures' copy loops, over the async reader's ring buffer and over a plain reader.
#include "PayloadCopyInternal.h"

#include <algorithm>

#include "AsyncReader.h"
#include "PayloadChunk.h"
#include "ProgressLineInternal.h"
#include "containers/Array.h"
#include "threads/ExitRequest.h"

namespace {
// How long one wait for the reader's thread lasts before the loop looks at the exit request.
constexpr float WaitSeconds = 0.1f;
}  // namespace

EPayloadCopyResult CopyPayload(FAsyncReader& Reader, FArchive& Writer, int64 PayloadSize) {
  TArray<uint8> Buffer;
  Buffer.SetNumUninitialized(PayloadChunkSize);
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
        {PayloadSize - Copied, static_cast<int64>(PayloadChunkSize), Reader.GetAvailableBytes()});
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

EPayloadCopyResult CopyInput(FArchive& Reader, FArchive& Writer, int64 Size) {
  TArray<uint8> Buffer;
  Buffer.SetNumUninitialized(PayloadChunkSize);
  int64 Left = Size;
  while (Left > 0) {
    const int64 Count = std::min(static_cast<int64>(PayloadChunkSize), Left);
    Reader.SerializeBytes(Buffer.GetData(), Count);
    if (Reader.HasError()) {
      return EPayloadCopyResult::ReadFailed;
    }
    Writer.SerializeBytes(Buffer.GetData(), Count);
    if (Writer.HasError()) {
      return EPayloadCopyResult::WriteFailed;
    }
    Left -= Count;
    CountProgressBytes(Count);
  }
  return EPayloadCopyResult::Copied;
}
