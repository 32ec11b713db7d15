// IAsyncReadFile: a file opened for reads at any offset, from any thread.
#pragma once

#include "CoreTypes.h"

// Owned by whoever opened it. Requests are served in the calling thread, one at a time.
class IAsyncReadFile {
 public:
  virtual ~IAsyncReadFile() = default;
  virtual int64 FileLength() = 0;
  // False when not all Count bytes at Offset could be read.
  virtual bool ReadAt(uint8* Destination, int64 Offset, int64 Count) = 0;
};
