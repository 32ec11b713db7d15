// FFolderTree: the folders of one tree, each reached from the tree's root through names that
// are not links, opened when asked for.
#pragma once

#include <memory>

#include "containers/Array.h"
#include "files/OpenFolder.h"
#include "memory/CriticalSection.h"
#include "strings/WideString.h"

// Folder 0 is the root, opened by its path, where links are the user's choice and followed;
// every other folder is opened from one below which it lies, through its names, none of which
// may be a link. A folder stays open while anyone holds it and among the last few opened, so the
// files of one folder share it while a run with many workers holds a bounded number open. Any
// thread may call.
class FFolderTree {
 public:
  // With bCreateRoot, a missing root is created, with its parents, when it is first opened.
  FFolderTree(FWideString InRootPath, bool bInCreateRoot);
  FFolderTree(const FFolderTree&) = delete;
  FFolderTree& operator=(const FFolderTree&) = delete;

  // A folder reached from folder Base through Names (none: Base itself); its number.
  int32 Add(int32 Base, TArray<FWideString> Names);
  // Folder Id, opened anew unless someone holds it. Null when it cannot be opened; the last error
  // code then tells why (IsLinkCode for a link on the way).
  std::shared_ptr<IOpenFolder> Open(int32 Id);

 private:
  struct FFolder {
    int32 Base;
    TArray<FWideString> Names;
    std::weak_ptr<IOpenFolder> Held;
  };

  std::shared_ptr<IOpenFolder> OpenLocked(int32 Id);

  // How many folders stay open once nobody holds them.
  static constexpr int32 RecentCount = 16;

  FWideString RootPath;
  bool bCreateRoot;
  FCriticalSection Lock;
  TArray<FFolder> Folders;
  std::shared_ptr<IOpenFolder> Recent[RecentCount];
  int32 NextRecent = 0;
};
