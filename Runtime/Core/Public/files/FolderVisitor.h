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
