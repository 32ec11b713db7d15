// FFileReaderArchive: reads a file through a read-ahead buffer.
#pragma once

#include <memory>

#include "archives/Archive.h"
#include "containers/Array.h"
#include "files/OpenFile.h"
#include "strings/WideString.h"

// Small reads are served from a buffer filled up to BufferSize bytes at a time; reads of at least
// BufferSize bytes, and the first read after a seek to outside the buffer, go straight to the
// file. Reads are checked against the size the file had at open; failures raise the error flag.
class FFileReaderArchive : public FArchive {
 public:
  // Owns File. The buffer size is RequestedBufferSize rounded up to a power of two (at most 1 GiB),
  // and no larger than TotalSize.
  FFileReaderArchive(std::unique_ptr<IOpenFile> File, const TCHAR* DisplayName, int64 TotalSize,
                     int64 RequestedBufferSize);
  // Closes the file.
  ~FFileReaderArchive() override;

  FWideString GetDisplayName() const override;
  int64 GetPosition() override;
  int64 GetTotalSize() override;
  void SerializeBytes(void* Data, int64 Length) override;
  void SeekTo(int64 Position) override;
  // Fills the buffer when Offset is the current position; the hint is always accepted.
  bool ReadAhead(int64 Offset, int64 Size) override;
  bool CloseArchive() override;

 protected:
  virtual bool SeekLowLevel(int64 Offset);
  // Destroys the open file; true.
  virtual bool CloseLowLevel();
  // BytesRead is Count when every byte arrived, else 0.
  virtual void ReadLowLevel(uint8* Destination, int64 Count, int64& BytesRead);

 private:
  bool IsInWindow(int64 Offset) const;
  int64 WindowEnd() const { return BufferStart + Buffer.Num(); }
  // Makes the bytes at Offset available in the buffer; true when at least one is.
  bool Fill(int64 Offset);

  FWideString DisplayName;
  int64 TotalSize;
  int64 Position = 0;
  int64 BufferStart = 0;
  std::unique_ptr<IOpenFile> File;
  TArray<uint8> Buffer;
  int64 BufferSize;
  bool bFirstReadAfterSeek = false;
};
