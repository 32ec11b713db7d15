// IOpenFolder: a folder held open by the file layer, so that names are looked up in it and
// nowhere else; and what a name in a folder is.
#pragma once

#include "CoreTypes.h"
#include "containers/FunctionRef.h"

// Made by the bottom layer (OpenFolder, OpenFolderAt) and used only with the chain that made it:
// layers above pass it down untouched. Destroying it closes the folder; any thread may use it.
// On POSIX systems it is the folder itself: names given with it are found there even after the
// folder was renamed, or a link put where it stood. On Windows it is the folder's path, checked
// when opened.
class IOpenFolder {
 public:
  virtual ~IOpenFolder() = default;
};

// What a name in a folder is, a link not followed.
enum class EEntryKind : uint8 {
  File,
  Folder,
  Link,
  // A FIFO, a device or a socket: a name that answers like a file but is none.
  Special,
};

// Called with each name of a folder (never "." or "..") and what it is; returns true to go on.
using FFolderEntryVisitFunction = TFunctionRef<bool(const TCHAR* Name, EEntryKind Kind)>;
