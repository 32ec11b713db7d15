// FMemoryReader: a reading archive over a byte array that the caller owns.
#pragma once

#include "archives/Archive.h"
#include "containers/Array.h"

// The array must outlive the reader and may change between reads; the reader sees its current
// contents. Not persistent.
class FMemoryReader : public FArchive {
 public:
  explicit FMemoryReader(const TArray<uint8>& InBytes);

  FWideString GetDisplayName() const override;
  int64 GetPosition() override { return Offset; }
  // The smaller of the size limit and the array's count.
  int64 GetTotalSize() override;
  // A length of 0, or an earlier error, does nothing. A read that does not lie wholly inside the
  // total size (a negative length or position included) copies nothing and raises the error.
  void SerializeBytes(void* Data, int64 Length) override;
  // Any position is accepted; reads from outside the array then fail.
  void SeekTo(int64 Position) override { Offset = Position; }
  bool CloseArchive() override;

  // Caps the total size below the array's count.
  void SetLimitSize(int64 Limit) { LimitSize = Limit; }

 private:
  int64 Offset = 0;
  const TArray<uint8>& Bytes;
  int64 LimitSize = 0x7FFFFFFFFFFFFFFF;
};
