// The walk of an input folder through open folders, and the mirrored places below the output
// folder.
#include "FolderListingInternal.h"

#include "PrintMessage.h"
#include "containers/HashMap.h"
#include "files/FileManager.h"
#include "paths/Paths.h"
#include "strings/ByteNameConversion.h"

namespace {

constexpr const char* LeavesTheFolder = "Error: file name leads outside the folder.\n";
constexpr const char* LinkLeavesTheFolder = "Error: link leads outside the folder: %s.\n";

// What the input folder's own name adds below the output folder: its last name, or nothing when
// it ends with a separator.
FWideString OwnName(const FWideString& InputFolder) {
  FWideString Name(InputFolder);
  MakeRelativePath(Name, InputFolder);
  const bool bNoName = Name == FWideString(u".") || Name == FWideString(u"..");
  return bNoName ? FWideString() : Name;
}

// A folder of the walk: its number in each tree and the paths messages show for it.
struct FWalkFolder {
  int32 Input;
  int32 Output;
  FWideString InputPath;
  FWideString OutputPath;
};

class FTreeWalk {
 public:
  FTreeWalk(const FWideString& InInputFolder, const FWideString& InOutputFolder,
            FFolderListing& InListing)
      : InputFolder(InInputFolder), OutputFolder(InOutputFolder), Listing(InListing) {}

  void Run() {
    FWalkFolder Root{0, 0, InputFolder, OutputFolder};
    const FWideString Name = OwnName(InputFolder);
    if (!Name.IsEmpty()) {
      Root.OutputPath = JoinPaths(OutputFolder, Name);
      TArray<FWideString> Names;
      Names.Add(Name);
      Root.Output = Listing.OutputTree.Add(0, std::move(Names));
      Listing.Folders.Add(FListedFolder{Root.OutputPath, 0, Name, Root.Output});
    }
    if (const std::shared_ptr<IOpenFolder> Opened = Listing.InputTree.Open(0)) {
      RootResolved = Files.ResolveFolderPath(*Opened);
      FEntryIdentity Identity;
      if (Files.QueryFolderIdentity(*Opened, Identity)) {
        Entered.Add(Identity, true);
      }
    }
    TArray<FWalkFolder> Level;
    Level.Add(std::move(Root));
    while (!Level.IsEmpty()) {
      TArray<FWalkFolder> Next;
      for (const FWalkFolder& Folder : Level) {
        ListOne(Folder, Next);
      }
      Level = std::move(Next);
    }
    // An empty input folder makes nothing, not even its own name below the output folder.
    if (!Name.IsEmpty() && Listing.Folders.Num() == 1 && Listing.Files.IsEmpty()) {
      Listing.Folders.Reset();
    }
  }

 private:
  void ListOne(const FWalkFolder& Folder, TArray<FWalkFolder>& Next) {
    const std::shared_ptr<IOpenFolder> Opened = Listing.InputTree.Open(Folder.Input);
    const bool bListed =
        Opened && Files.VisitFolderAt(*Opened, [&](const TCHAR* Name, EEntryKind Kind) {
          FWideString InputPath(Folder.InputPath);
          JoinPath(InputPath, Name);
          FWideString OutputPath(Folder.OutputPath);
          JoinPath(OutputPath, Name);
          if (Kind == EEntryKind::Folder) {
            FEntryIdentity Identity;
            const bool bKnown = Files.QueryEntryIdentityAt(*Opened, Name, Identity);
            AddFolder(Folder, Name, InputPath, OutputPath,
                      Listing.InputTree.Add(Folder.Input, One(Name)),
                      !bKnown || EnterOnce(Identity), Next);
          } else if (Kind == EEntryKind::Link) {
            AddLink(*Opened, Folder, Name, InputPath, OutputPath, Next);
          } else {
            AddFile(Folder.Input, Name, Folder, Name, InputPath, OutputPath, nullptr);
          }
          return true;
        });
    if (!bListed) {
      // The name as the system holds it, so that it can be found again by what is printed.
      const FByteNameBuffer Path(Folder.InputPath.Text());
      PrintMessage("Error: could not read folder: %s.\n", Path.Get());
      Listing.bUnlistedFolder = true;
    }
  }

  // A link is followed only to a place inside the input folder, and then read there, through
  // folders of the input tree; whatever it passed on its way is not entered.
  void AddLink(IOpenFolder& Opened, const FWalkFolder& Folder, const TCHAR* Name,
               const FWideString& InputPath, const FWideString& OutputPath,
               TArray<FWalkFolder>& Next) {
    FWideString Target;
    EEntryKind Kind = EEntryKind::Special;
    FEntryIdentity Identity;
    TArray<FWideString> Names;
    if (!Files.ResolveLinkAt(Opened, Name, Target, Kind, Identity)) {
      // Leads nowhere: opening the link itself fails, with the message of a file that cannot be
      // read.
      AddFile(Folder.Input, Name, Folder, Name, InputPath, OutputPath, nullptr);
    } else if (RootResolved.IsEmpty() ||
               !FindNamesBelow(Target.Text(), RootResolved.Text(), Names)) {
      AddFile(Folder.Input, Name, Folder, Name, InputPath, OutputPath, LinkLeavesTheFolder);
    } else if (Kind == EEntryKind::Folder) {
      AddFolder(Folder, Name, InputPath, OutputPath, Listing.InputTree.Add(0, std::move(Names)),
                EnterOnce(Identity), Next);
    } else {
      const FWideString TargetName = Names.Last();
      Names.RemoveAt(Names.Num() - 1);
      AddFile(Listing.InputTree.Add(0, std::move(Names)), TargetName.Text(), Folder, Name,
              InputPath, OutputPath, nullptr);
    }
  }

  // Every folder is made below the output folder; it is listed only the first time the walk
  // meets it (links may lead back).
  void AddFolder(const FWalkFolder& Parent, const TCHAR* Name, const FWideString& InputPath,
                 const FWideString& OutputPath, int32 Input, bool bEnter,
                 TArray<FWalkFolder>& Next) {
    // A folder that would leave is not made; each file below it is refused on its own.
    if (!StaysBelow(InputPath, OutputPath)) {
      return;
    }
    const int32 Output = Listing.OutputTree.Add(Parent.Output, One(Name));
    Listing.Folders.Add(FListedFolder{OutputPath, Parent.Output, FWideString(Name), Output});
    if (bEnter) {
      Next.Add(FWalkFolder{Input, Output, InputPath, OutputPath});
    }
  }

  void AddFile(int32 Input, const TCHAR* InputName, const FWalkFolder& Parent,
               const TCHAR* OutputName, const FWideString& InputPath, const FWideString& OutputPath,
               const char* Refusal) {
    if (Refusal == nullptr && !StaysBelow(InputPath, OutputPath)) {
      Refusal = LeavesTheFolder;
    }
    Listing.Files.Add(FListedFile{InputPath, Input, FWideString(InputName), OutputPath,
                                  Parent.Output, FWideString(OutputName), Refusal});
  }

  // A second wall: whatever the names are, nothing is touched outside either tree.
  bool StaysBelow(const FWideString& InputPath, const FWideString& OutputPath) const {
    return IsBelowFolder(InputPath, InputFolder) && IsBelowFolder(OutputPath, OutputFolder);
  }

  bool EnterOnce(const FEntryIdentity& Identity) {
    if (Entered.FindSlot(Identity) != -1) {
      return false;
    }
    Entered.Add(Identity, true);
    return true;
  }

  static TArray<FWideString> One(const TCHAR* Name) {
    TArray<FWideString> Names;
    Names.Emplace(Name);
    return Names;
  }

  IFileManagerService& Files = GetFileManagerService();
  const FWideString& InputFolder;
  const FWideString& OutputFolder;
  FFolderListing& Listing;
  FWideString RootResolved;
  THashMap<FEntryIdentity, bool, FEntryIdentityKeyFuncs> Entered;
};

}  // namespace

FFolderListing::FFolderListing(const FWideString& InputFolder, const FWideString& OutputFolder)
    : InputTree(InputFolder, false), OutputTree(OutputFolder, true) {}

void ListFolderTree(const FWideString& InputFolder, const FWideString& OutputFolder,
                    FFolderListing& Listing) {
  FTreeWalk(InputFolder, OutputFolder, Listing).Run();
}
