// The visitors that folder walks call once for each entry they find.
#pragma once

#include "CoreTypes.h"
#include "containers/FunctionRef.h"
#include "files/EntryInfo.h"

// Visit returns true to go on. Only a visitor built with bMayRunConcurrently may be called from
// several threads at once, by recursive walks.
class IFolderVisitor {
 public:
  explicit IFolderVisitor(bool bInMayRunConcurrently = false)
      : bMayRunConcurrently(bInMayRunConcurrently) {}
  virtual ~IFolderVisitor() = default;

  virtual bool Visit(const TCHAR* Path, bool bIsFolder) = 0;
  // Told by recursive walks of a folder that cannot be listed (no permission, gone): true lets
  // the walk go on with every other folder; false, as by default, ends it as a failure.
  virtual bool GoesOnAfterUnlistedFolder(const TCHAR* Folder) { return false; }

  const bool bMayRunConcurrently;
};

// As IFolderVisitor, with everything known about the entry.
class IFolderInfoVisitor {
 public:
  explicit IFolderInfoVisitor(bool bInMayRunConcurrently = false)
      : bMayRunConcurrently(bInMayRunConcurrently) {}
  virtual ~IFolderInfoVisitor() = default;

  virtual bool Visit(const TCHAR* Path, const FEntryInfo& Info) = 0;

  const bool bMayRunConcurrently;
};

// Walks given a function always call it on the calling thread.
using FFolderVisitFunction = TFunctionRef<bool(const TCHAR* Path, bool bIsFolder)>;
using FFolderInfoVisitFunction = TFunctionRef<bool(const TCHAR* Path, const FEntryInfo& Info)>;
