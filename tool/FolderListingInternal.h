// FFolderListing: what one walk of an input folder found, each entry with its place below the
// output folder.
#pragma once

#include "containers/Array.h"
#include "strings/WideString.h"

// The folders and files below an input folder, in walk order. Every path is the folder as given
// plus the names the system listed, never parsed again, so a name (a "\\" or a trailing dot in it
// included) stays the name it was. The n-th output path belongs to the n-th input path.
struct FFolderListing {
  TArray<FWideString> InputFiles;
  TArray<FWideString> OutputFiles;
  // Null for a file to handle; otherwise the message that fails it before any byte is read. The
  // message is a format that may take the input path (as bytes) as its one "%s".
  TArray<const char*> Refusals;
  TArray<FWideString> InputFolders;
  TArray<FWideString> OutputFolders;
  // A folder below the input folder (or the input folder itself) could not be listed.
  bool bUnlistedFolder = false;
};

// Lists the whole tree below InputFolder. A folder that cannot be listed prints "Error: could
// not read folder: <path>.\n" at once, and the walk goes on with every other folder; its entry
// stays in the listing. An InputFolder without a trailing separator brings its own name into the
// output paths. A file or folder whose path would not stay below its root, byte for byte, is
// refused (a folder is left out).
FFolderListing ListFolderTree(const FWideString& InputFolder, const FWideString& OutputFolder);
