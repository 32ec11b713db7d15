// FWindowsOpenFolder: an open folder as its full path, with a handle that keeps the folder where
// the path says while it is open.
#pragma once

#include "Windows/ScopedHandle.h"
#include "files/OpenFolder.h"
#include "strings/WideString.h"

// The Win32 file calls find names only through whole paths, so the folder is its path, checked
// when opened. Its handle shares reading and writing but not deletion: while it is open nobody
// can rename or remove the folder, and names inside it come and go as ever.
class FWindowsOpenFolder final : public IOpenFolder {
 public:
  // Path: full, '/' separators, as NormalizeFolderPath leaves it.
  FWindowsOpenFolder(FWideString InPath, FScopedHandle&& InHandle)
      : Path(std::move(InPath)), Handle(std::move(InHandle)) {}

  const FWideString& GetPath() const { return Path; }
  HANDLE GetHandle() const { return Handle.Get(); }

  // The full path of Name in the folder; empty when Name is not one name (empty, "." or "..",
  // or holding '/', '\\' or ':', which would reach another folder or a file's stream).
  FWideString PathOf(const TCHAR* Name) const;
  // PathOf's path as FPhysicalFileLayer::MakeSystemPath gives it; empty when that is.
  FWideString MakeSystemPathOf(const TCHAR* Name) const;

  // Every folder of a chain comes from its bottom layer, the physical one.
  static FWindowsOpenFolder& Of(IOpenFolder& Folder) {
    return static_cast<FWindowsOpenFolder&>(Folder);
  }

 private:
  FWideString Path;
  FScopedHandle Handle;
};
