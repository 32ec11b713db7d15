// FFileWriterArchive: writes a file through a write-behind buffer.
#pragma once

#include <memory>

#include "archives/Archive.h"
#include "containers/Array.h"
#include "files/OpenFile.h"
#include "strings/WideString.h"

// Small writes collect in a buffer that is written out when the next write does not fit, and
// before a seek, a size query, a flush or the close; writes of at least BufferSize bytes go
// straight to the file after the buffer. A failed write raises the error flag and drops what it
// held; later writes still run.
class FFileWriterArchive : public FArchive {
 public:
  // What the file manager's writers use.
  static constexpr int64 StandardBufferSize = 4096;

  // Owns File, whose position is StartPosition. The buffer size is RequestedBufferSize rounded up
  // to a power of two (at most 1 GiB).
  FFileWriterArchive(std::unique_ptr<IOpenFile> File, const TCHAR* DisplayName, int64 StartPosition,
                     uint32 WriteFlags, int64 RequestedBufferSize);
  // Writes out the buffer and closes the file, as CloseArchive does.
  ~FFileWriterArchive() override;

  FWideString GetDisplayName() const override;
  // Counts every byte handed over, buffered or not.
  int64 GetPosition() override;
  // Writes out the buffer first, so the size includes it.
  int64 GetTotalSize() override;
  void SerializeBytes(void* Data, int64 Length) override;
  void SeekTo(int64 Position) override;
  bool ReadAhead(int64 Offset, int64 Size) override { return true; }
  // Asks the system to put the data on disk only when buffered bytes were just written out.
  void FlushArchive() override;
  bool CloseArchive() override;

  // The flags the file was opened with.
  uint32 GetWriteFlags() const { return WriteFlags; }

 protected:
  virtual bool SeekLowLevel(int64 Offset);
  // Destroys the open file; true.
  virtual bool CloseLowLevel();
  virtual bool WriteLowLevel(const uint8* Source, int64 Count);

 private:
  // Writes out and empties the buffer; false when it was empty or the write failed.
  bool FlushBuffer();

  FWideString DisplayName;
  uint32 WriteFlags;
  int64 Position;
  std::unique_ptr<IOpenFile> File;
  TArray<uint8> Buffer;
  int64 BufferSize;
};
