// IMappedFile: a file mapped read-only into memory, handing out regions of it.
#pragma once

#include <memory>

#include "CoreTypes.h"

// A read-only view of part of a mapped file; unmapped when destroyed.
class IMappedRegion {
 public:
  virtual ~IMappedRegion() = default;
  virtual const uint8* GetData() const = 0;
  virtual int64 GetLength() const = 0;
};

// Owned by whoever opened it; every region must be destroyed before the mapped file.
class IMappedFile {
 public:
  virtual ~IMappedFile() = default;
  virtual int64 GetFileSize() const = 0;
  // Length is cut to the file's end; null for an offset outside the file or a failed mapping.
  virtual std::unique_ptr<IMappedRegion> MapRegion(int64 Offset, int64 Length) = 0;
};
