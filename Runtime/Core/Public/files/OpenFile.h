// IOpenFile: a file opened by a file layer, read and written at a position it tracks itself.
#pragma once

#include "CoreTypes.h"
#include "files/EntryInfo.h"
#include "files/OpenFolder.h"

// Owned by whoever opened it; destroying it closes the file. Transfers happen at the tracked
// position, never at the system's own file offset. A transfer that moves fewer bytes than asked
// fails with the position advanced by what moved.
class IOpenFile {
 public:
  virtual ~IOpenFile() = default;

  virtual int64 FilePosition() = 0;
  // Never fails and checks nothing: a position beyond the end shows in the next read.
  virtual bool SetPosition(int64 Offset) = 0;
  // SetPosition(FileLength() + Offset).
  virtual bool SetPositionFromEnd(int64 Offset) = 0;
  virtual bool ReadBytes(uint8* Destination, int64 Count) = 0;
  // Writes that end beyond the length raise it.
  virtual bool WriteBytes(const uint8* Source, int64 Count) = 0;
  // Asks the system to put the file's data on disk; may block.
  virtual bool FlushToDisk(bool bFull = false) = 0;
  // Cuts or extends the file to Length bytes and moves the position there.
  virtual bool CutToLength(int64 Length) = 0;
  // The length at open, raised by writes and refreshed by CutToLength.
  virtual int64 FileLength() = 0;
  // Gives the file the access Replaced has: its owner and group where the process may set them,
  // then its permission bits without the set-id and sticky bits, which no file gets this way.
  // When Replaced is not valid, gives the permissions a plainly created file would get. False
  // when the permissions cannot be set.
  virtual bool SetAccessLike(const FEntryInfo& Replaced) = 0;
  // Gives a file made without a name (CreateUnnamedFileAt) the name Name in Folder, never
  // replacing what is there (the last error code then tells that it exists, see
  // IsEntryExistsCode). Only for such files.
  virtual bool LinkInto(IOpenFolder& Folder, const TCHAR* Name) = 0;
  // Marks the file to be removed by the system when it is last closed, however the process ends,
  // or takes the mark off again. False where the system keeps no such mark (POSIX, where a file
  // made without a name serves instead).
  virtual bool SetDeleteOnClose(bool bDelete) = 0;
};
