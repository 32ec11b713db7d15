// FSystemPath: a path of the file layer in the form the POSIX calls take.
#pragma once

#include "files/PhysicalFileLayer.h"
#include "strings/ByteNameConversion.h"

class FSystemPath {
 public:
  FSystemPath(const TCHAR* Path, bool bFolder)
      : Wide(FPhysicalFileLayer::MakeSystemPath(Path, bFolder)), Bytes(Wide.Text()) {}
  // A text that no byte name decodes to names nothing; the empty path makes every call fail
  // with ENOENT instead of reaching a file whose name merely resembles it.
  const char* Get() const { return Bytes.IsExact() ? Bytes.Get() : ""; }
  const FWideString& GetWide() const { return Wide; }

 private:
  FWideString Wide;
  FByteNameBuffer Bytes;
};
