// FFolderListing: what one walk of an input folder found, each entry with its place below the
// output folder.
#pragma once

#include "FolderTreeInternal.h"
#include "containers/Array.h"
#include "strings/WideString.h"

// A file of the walk: where it is read from and written to, as folders of the two trees and a
// name in each, and its paths as messages show them.
struct FListedFile {
  FWideString InputPath;
  int32 InputFolder;
  FWideString InputName;
  FWideString OutputPath;
  int32 OutputFolder;
  FWideString OutputName;
  // Null for a file to handle; otherwise the message that fails it before any byte is read, a
  // format that may take the input path (as bytes) as its one "%s".
  const char* Refusal;
};

// A folder to make below the output folder: Name in folder Parent of the output tree, which
// knows it as Folder once made.
struct FListedFolder {
  FWideString OutputPath;
  int32 Parent;
  FWideString Name;
  int32 Folder;
};

// The folders and files below an input folder, in walk order. Every path is the folder as given
// plus the names the system listed, never parsed again, so a name (a "\\" or a trailing dot in it
// included) stays the name it was. Every file is read through folders of the input tree and
// written through folders of the output tree, none entered through a link: no folder on the way
// can be swapped for a link during the run.
struct FFolderListing {
  FFolderListing(const FWideString& InputFolder, const FWideString& OutputFolder);

  FFolderTree InputTree;
  FFolderTree OutputTree;
  TArray<FListedFile> Files;
  // In walk order, so each comes after its parent; the input folder's own name, when it brings
  // one along, first.
  TArray<FListedFolder> Folders;
  // The walk printed an error: a folder below the input folder (or the input folder itself) could
  // not be listed, or a file there was left by an interrupted run.
  bool bWalkFailed = false;
};

// Lists the whole tree below InputFolder, breadth first, each folder once even where links lead
// back. A folder that cannot be listed prints "Error: could not read folder: <path>.\n" at once,
// and the walk goes on with every other folder; its entry stays in the listing. A link is
// followed only when it leads to a place inside InputFolder, compared as resolved paths byte for
// byte; one that leads outside is a file refused with "Error: link leads outside the folder:
// <path>.\n". A file named as the tool names its temporary files (".Quarnel-<16 hex digits>.tmp")
// is left by an interrupted run: it is not taken as an input, and "Error: left by an interrupted
// run, not handled: <path>.\n" is printed at once. An InputFolder without a trailing separator
// brings its own name into the output paths. A file whose path would not stay below its root is
// refused too. Names the output's system cannot hold (FFileNameRules: on Windows a trailing dot or
// space, a device name, a character Windows names cannot hold), the input folder's own name
// included, are refused with "Error: name not allowed on Windows: <path>.\n", and of names that
// system takes for one (on Windows, names that differ only in letter case) every one after the
// first of its folder with "Error: output name collides with another file: <path>.\n"; a folder
// refused so is not made, and every file below it is refused with the same message.
void ListFolderTree(const FWideString& InputFolder, const FWideString& OutputFolder,
                    FFolderListing& Listing);
