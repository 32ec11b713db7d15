// FFileSite: where a per-file procedure finds the file it reads or writes.
#pragma once

#include "CoreTypes.h"
#include "strings/WideString.h"

class FFolderTree;

// Either a path alone, whose folders are the user's choice and followed as they are, or a name in
// a folder of a tree, as a folder walk finds its files: that folder is opened only when the file
// is, and then nothing on the way can be swapped for a link, at any depth. Path is what messages
// and the progress line show.
struct FFileSite {
  // The file at Path.
  FFileSite(const FWideString& InPath) : Path(InPath) {}
  FFileSite(const TCHAR* InPath) : Path(InPath) {}
  // The file Name in folder Folder of Tree, which outlives the site.
  FFileSite(const FWideString& InPath, FFolderTree& InTree, int32 InFolder,
            const FWideString& InName)
      : Path(InPath), Name(InName), Tree(&InTree), Folder(InFolder) {}

  FWideString Path;
  FWideString Name;
  // Null for a file found by its path.
  FFolderTree* Tree = nullptr;
  int32 Folder = 0;
};
