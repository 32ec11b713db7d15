// The folders of a tree, opened through names from the root or from a folder held open already.
#include "FolderTreeInternal.h"

#include "files/FileManager.h"

FFolderTree::FFolderTree(FWideString InRootPath, bool bInCreateRoot)
    : RootPath(std::move(InRootPath)), bCreateRoot(bInCreateRoot) {
  Folders.Add(FFolder{0, TArray<FWideString>(), std::weak_ptr<IOpenFolder>()});
}

int32 FFolderTree::Add(int32 Base, TArray<FWideString> Names) {
  FScopeLock Guard(Lock);
  Folders.Add(FFolder{Base, std::move(Names), std::weak_ptr<IOpenFolder>()});
  return Folders.Num() - 1;
}

std::shared_ptr<IOpenFolder> FFolderTree::Open(int32 Id) {
  FScopeLock Guard(Lock);
  return OpenLocked(Id);
}

std::shared_ptr<IOpenFolder> FFolderTree::OpenLocked(int32 Id) {
  if (std::shared_ptr<IOpenFolder> Held = Folders[Id].Held.lock()) {
    return Held;
  }
  IFileManagerService& Files = GetFileManagerService();
  std::shared_ptr<IOpenFolder> Opened;
  if (Id == 0) {
    Opened = Files.OpenFolder(RootPath.Text());
    if (!Opened && bCreateRoot && Files.CreateFolder(RootPath.Text(), true)) {
      Opened = Files.OpenFolder(RootPath.Text());
    }
  } else {
    // The names from the nearest folder that is still open, so that one call can take the whole
    // way down instead of opening every folder between.
    TArray<FWideString> Names = Folders[Id].Names;
    int32 Base = Folders[Id].Base;
    std::shared_ptr<IOpenFolder> From;
    while (Base != 0 && !(From = Folders[Base].Held.lock())) {
      TArray<FWideString> Longer = Folders[Base].Names;
      Longer.Append(Names.GetData(), Names.Num());
      Names = std::move(Longer);
      Base = Folders[Base].Base;
    }
    if (!From) {
      From = OpenLocked(Base);
    }
    if (From) {
      Opened = Files.OpenFolderAt(*From, Names);
    }
  }
  if (Opened) {
    Folders[Id].Held = Opened;
    Recent[NextRecent] = Opened;
    NextRecent = (NextRecent + 1) % RecentCount;
  }
  return Opened;
}
