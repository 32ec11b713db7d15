// The procedures' copy loops, over the async reader's ring buffer and into the async writer's.
#include "PayloadCopyInternal.h"

#include <algorithm>

#include "AsyncReader.h"
#include "AsyncWriter.h"
#include "EncryptedFileArchiveWriter.h"
#include "ProgressLineInternal.h"
#include "threads/ExitRequest.h"

namespace {
// How long one wait for the reader's thread lasts before the loop looks at the exit request.
constexpr float WaitSeconds = 0.1f;
}  // namespace

EPayloadCopyResult CopyPayload(FAsyncReader& Reader, FArchive& Writer, int64 PayloadSize) {
  int64 Copied = 0;
  while (Copied < PayloadSize) {
    if (Reader.GetAvailableBytes() <= 0 && !Reader.WaitForAvailableBytes(1, WaitSeconds)) {
      // A crashed reader thread never publishes again; the fault guard's exit request says so.
      if (Reader.HasError() || ExitRequested.load()) {
        return EPayloadCopyResult::ReadFailed;
      }
      continue;
    }
    // Written from the ring where the decryptor put them: no copy on the way.
    uint8* Bytes = nullptr;
    const int64 Take = std::min(PayloadSize - Copied, Reader.PeekBytes(Bytes));
    if (Reader.HasError()) {
      return EPayloadCopyResult::ReadFailed;
    }
    Writer.SerializeBytes(Bytes, Take);
    if (Writer.HasError()) {
      return EPayloadCopyResult::WriteFailed;
    }
    Reader.ReleaseBytes(Take);
    Copied += Take;
    CountProgressBytes(Take);
  }
  return EPayloadCopyResult::Copied;
}

EPayloadCopyResult EncryptInput(FArchive& Reader, FEncryptedFileArchiveWriter& Encryption,
                                FAsyncWriter& Writer, int64 Size) {
  for (int64 Left = Size; Left > 0;) {
    int64 Room = 0;
    uint8* Place = Writer.ReserveBytes(Room);
    if (Place == nullptr) {
      return EPayloadCopyResult::WriteFailed;
    }
    const int64 Count = std::min(Room, Left);
    Reader.SerializeBytes(Place, Count);
    if (Reader.HasError()) {
      return EPayloadCopyResult::ReadFailed;
    }
    if (!Encryption.EncryptInPlace(Place, Count)) {
      return EPayloadCopyResult::WriteFailed;
    }
    Writer.CommitBytes(Count);
    if (Writer.HasError()) {
      return EPayloadCopyResult::WriteFailed;
    }
    Left -= Count;
    CountProgressBytes(Count);
  }
  return EPayloadCopyResult::Copied;
}
