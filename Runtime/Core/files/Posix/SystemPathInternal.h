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

// One name of a folder in the form the calls take. What is not a single name (empty, "." or "..",
// holding '/', or text no byte name decodes to) becomes "", which every call refuses (ENOENT):
// a name never climbs out of its folder or reaches below it.
class FSystemName {
 public:
  explicit FSystemName(const TCHAR* Name) : Bytes(Name) {}
  const char* Get() const { return IsName() ? Bytes.Get() : ""; }

 private:
  bool IsName() const {
    const char* Text = Bytes.Get();
    if (!Bytes.IsExact() || Text[0] == 0 || (Text[0] == '.' && Text[1] == 0) ||
        (Text[0] == '.' && Text[1] == '.' && Text[2] == 0)) {
      return false;
    }
    for (const char* Char = Text; *Char != 0; ++Char) {
      if (*Char == '/') {
        return false;
      }
    }
    return true;
  }

  FByteNameBuffer Bytes;
};
