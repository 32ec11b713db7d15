// FMemoryWriter: a writing archive over a byte array that the caller owns.
#pragma once

#include "archives/Archive.h"
#include "containers/Array.h"

// Writes at the current position, growing the array as needed; a gap left by seeking past the end
// is filled with zeros. The array must outlive the writer. Not persistent.
class FMemoryWriter : public FArchive {
 public:
  explicit FMemoryWriter(TArray<uint8>& InBytes);

  FWideString GetDisplayName() const override;
  int64 GetPosition() override { return Offset; }
  int64 GetTotalSize() override { return Bytes.Num(); }
  // A length of 0, or an earlier error, does nothing. A negative length or position, or a write
  // that would grow the array past its 32-bit count, writes nothing and raises the error.
  void SerializeBytes(void* Data, int64 Length) override;
  void SeekTo(int64 Position) override { Offset = Position; }

 private:
  int64 Offset = 0;
  TArray<uint8>& Bytes;
};
