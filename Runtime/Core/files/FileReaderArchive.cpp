// The buffered file reader archive.
#include "files/FileReaderArchive.h"

#include <cstring>

#include "FileArchiveSizingInternal.h"

FFileReaderArchive::FFileReaderArchive(std::unique_ptr<IOpenFile> InFile,
                                       const TCHAR* InDisplayName, int64 InTotalSize,
                                       int64 RequestedBufferSize)
    : DisplayName(InDisplayName), TotalSize(InTotalSize), File(std::move(InFile)), BufferSize(0) {
  // The buffer never exceeds the file: with a total size of 1000 and a rounded request of 65536,
  // BufferSize is 1000, and an empty file gets 0 and no reservation.
  const int64 Rounded = RoundBufferSize(RequestedBufferSize);
  BufferSize = TotalSize < Rounded ? TotalSize : Rounded;
  if (BufferSize > 0) {
    Buffer.Reserve(static_cast<int32>(BufferSize));
  }
  SetIsReading(true);
  SetIsPersistent(true);
}

FFileReaderArchive::~FFileReaderArchive() {
  CloseLowLevel();
}

FWideString FFileReaderArchive::GetDisplayName() const {
  return DisplayName;
}

int64 FFileReaderArchive::GetPosition() {
  return Position;
}

int64 FFileReaderArchive::GetTotalSize() {
  return TotalSize;
}

// The window is the bytes held in Buffer, from BufferStart up to but not including WindowEnd().
bool FFileReaderArchive::IsInWindow(int64 Offset) const {
  return Offset >= BufferStart && Offset < WindowEnd();
}

void FFileReaderArchive::SerializeBytes(void* Data, int64 Length) {
  // A read past the end raises an error and moves nothing, not even the position.
  if (Position + Length > TotalSize) {
    RaiseError();
    return;
  }

  bool bFirstAfterSeek = false;
  // Leaving the window empties it at the new position; only then can a pending seek make this read
  // bypass the buffer.
  if (!IsInWindow(Position)) {
    BufferStart = Position;
    Buffer.Reset();
    bFirstAfterSeek = bFirstReadAfterSeek;
  }
  bFirstReadAfterSeek = false;

  if (Length < 1) {
    return;
  }

  uint8* Destination = static_cast<uint8*>(Data);
  int64 Remaining = Length;
  for (;;) {
    const int64 Available = WindowEnd() - Position;
    int64 Take = Available < Remaining ? Available : Remaining;
    if (Take <= 0) {
      // Once the window is used up, a request at least as large as the buffer, or the first after
      // a seek, goes straight into Data, and the position moves by the whole request even when the
      // read fell short.
      if (Remaining >= BufferSize || bFirstAfterSeek) {
        int64 BytesRead = 0;
        ReadLowLevel(Destination, Remaining, BytesRead);
        if (BytesRead < Remaining) {
          RaiseError();
        }
        Position += Remaining;
        return;
      }
      // Otherwise the next chunk is loaded at the position: with BufferSize 4096, a window ending
      // at 4096 and 200 bytes wanted from 4000, 96 are copied, then 104 come from the refill.
      if (!Fill(Position)) {
        RaiseError();
        return;
      }
      const int64 Refilled = WindowEnd() - Position;
      Take = Refilled < Remaining ? Refilled : Remaining;
      if (Take <= 0) {
        RaiseError();
      }
      if (HasError()) {
        return;
      }
    }
    std::memcpy(Destination, Buffer.GetData() + (Position - BufferStart),
                static_cast<size_t>(Take));
    Position += Take;
    Destination += Take;
    Remaining -= Take;
    if (Remaining == 0) {
      return;
    }
  }
}

bool FFileReaderArchive::Fill(int64 Offset) {
  // A different offset reads nothing and only tells whether it is already held.
  if (Offset != Position) {
    return IsInWindow(Offset);
  }
  const int64 Left = TotalSize - Position;
  // Size is capped by the bytes left, so the last chunk may be short, and none left fails.
  const int64 Size = BufferSize < Left ? BufferSize : Left;
  if (Size <= 0) {
    return false;
  }
  if (IsInWindow(Position)) {
    return true;
  }
  Buffer.SetNumUninitialized(static_cast<int32>(Size), false);
  BufferStart = Position;
  int64 BytesRead = 0;
  ReadLowLevel(Buffer.GetData(), Size, BytesRead);
  if (BytesRead == Size) {
    return true;
  }
  // ReadLowLevel reports all or nothing, so a failed read leaves the window empty and returns
  // false.
  Buffer.SetNumUninitialized(static_cast<int32>(BytesRead), true);
  Buffer.Shrink();
  return BytesRead >= 1;
}

void FFileReaderArchive::SeekTo(int64 Offset) {
  bool bSeeked = false;
  // Outside the window the file goes to the offset and the next read skips the buffer; the
  // position is set even when the seek fails.
  if (!IsInWindow(Offset)) {
    bFirstReadAfterSeek = true;
    bSeeked = SeekLowLevel(Offset);
  } else {
    // The file stays at the window's end, where the next fill continues.
    bFirstReadAfterSeek = false;
    bSeeked = SeekLowLevel(WindowEnd());
  }
  if (!bSeeked) {
    RaiseError();
  }
  Position = Offset;
}

bool FFileReaderArchive::ReadAhead(int64 Offset, int64 Size) {
  // A negative size does nothing; Fill loads only when Offset is the current position, and the
  // flag is cleared so the next read goes through the buffer.
  if (Size >= 0) {
    Fill(Offset);
    bFirstReadAfterSeek = false;
  }
  return true;
}

bool FFileReaderArchive::CloseArchive() {
  CloseLowLevel();
  return !HasError();
}

bool FFileReaderArchive::SeekLowLevel(int64 Offset) {
  return File && File->SetPosition(Offset);
}

bool FFileReaderArchive::CloseLowLevel() {
  File.reset();
  return true;
}

void FFileReaderArchive::ReadLowLevel(uint8* Destination, int64 Count, int64& BytesRead) {
  // BytesRead is Count or 0, never a partial count; with no file it is 0.
  BytesRead = File && File->ReadBytes(Destination, Count) ? Count : 0;
}
