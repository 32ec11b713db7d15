// The buffered file writer archive.
#include "files/FileWriterArchive.h"

#include "FileArchiveSizingInternal.h"

FFileWriterArchive::FFileWriterArchive(std::unique_ptr<IOpenFile> InFile,
                                       const TCHAR* InDisplayName, int64 StartPosition,
                                       uint32 InWriteFlags, int64 RequestedBufferSize)
    : DisplayName(InDisplayName),
      WriteFlags(InWriteFlags),
      Position(StartPosition),
      File(std::move(InFile)),
      BufferSize(RoundBufferSize(RequestedBufferSize)) {
  Buffer.Reserve(static_cast<int32>(BufferSize));
  SetIsWriting(true);
  SetIsPersistent(true);
}

FFileWriterArchive::~FFileWriterArchive() {
  CloseArchive();
}

FWideString FFileWriterArchive::GetDisplayName() const {
  return DisplayName;
}

int64 FFileWriterArchive::GetPosition() {
  return Position;
}

int64 FFileWriterArchive::GetTotalSize() {
  // Buffered bytes are written first so that the length counts them; the result is -1 once the
  // file is closed.
  FlushBuffer();
  return File ? File->FileLength() : -1;
}

void FFileWriterArchive::SerializeBytes(void* Data, int64 Length) {
  // The position counts the bytes even if writing them fails.
  Position += Length;
  const uint8* Source = static_cast<const uint8*>(Data);
  // A write at least as large as the buffer first flushes what is pending, keeping the bytes in
  // order, and then skips the buffer.
  if (Length >= BufferSize) {
    FlushBuffer();
    if (!WriteLowLevel(Source, Length)) {
      RaiseError();
    }
    return;
  }
  int64 Free = BufferSize - Buffer.Num();
  // Each pass tops the buffer up and writes it out: with BufferSize 4096 and 4000 bytes buffered,
  // 200 bytes go as 96, a flush, then 104 buffered.
  while (Length > Free) {
    Buffer.Append(Source, static_cast<int32>(Free));
    FlushBuffer();
    Source += Free;
    Length -= Free;
    Free = BufferSize - Buffer.Num();
  }
  // A write that fills the buffer exactly leaves it full until the next operation.
  if (Length > 0) {
    Buffer.Append(Source, static_cast<int32>(Length));
  }
}

void FFileWriterArchive::SeekTo(int64 Offset) {
  // Pending bytes are written at the old place before the file moves; the position is set even
  // when the seek fails.
  FlushBuffer();
  if (!SeekLowLevel(Offset)) {
    RaiseError();
  }
  Position = Offset;
}

void FFileWriterArchive::FlushArchive() {
  // The disk is asked to sync only when this call wrote something; an empty buffer or a failed
  // write skips it.
  if (FlushBuffer() && File) {
    File->FlushToDisk(false);
  }
}

bool FFileWriterArchive::CloseArchive() {
  FlushBuffer();
  if (!CloseLowLevel()) {
    RaiseError();
  }
  return !HasError();
}

bool FFileWriterArchive::FlushBuffer() {
  if (Buffer.Num() == 0) {
    return false;
  }
  const bool bWritten = WriteLowLevel(Buffer.GetData(), Buffer.Num());
  if (!bWritten) {
    RaiseError();
  }
  // The buffer is emptied even when the write failed, so those bytes are dropped and the error is
  // raised.
  Buffer.Reset();
  return bWritten;
}

bool FFileWriterArchive::SeekLowLevel(int64 Offset) {
  return File && File->SetPosition(Offset);
}

bool FFileWriterArchive::CloseLowLevel() {
  File.reset();
  return true;
}

bool FFileWriterArchive::WriteLowLevel(const uint8* Source, int64 Count) {
  return File && File->WriteBytes(Source, Count);
}
