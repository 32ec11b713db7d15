// The walk of an input folder through open folders, and the mirrored places below the output
// folder.
#include "FolderListingInternal.h"

#include "PrintMessage.h"
#include "TemporaryNameSourceInternal.h"
#include "containers/HashMap.h"
#include "files/FileManager.h"
#include "files/FileNameRules.h"
#include "paths/Paths.h"
#include "strings/ByteNameConversion.h"

namespace {

constexpr const char* LeavesTheFolder = "Error: file name leads outside the folder.\n";
constexpr const char* LinkLeavesTheFolder = "Error: link leads outside the folder: %s.\n";
constexpr const char* NameNotAllowed = "Error: name not allowed on Windows: %s.\n";
constexpr const char* NameCollides = "Error: output name collides with another file: %s.\n";

// Output names of one folder, compared as the output's file system compares them.
struct FOutputNameKeyFuncs {
  static uint32 GetHash(const FWideString& Key) { return FFileNameRules::Hash(Key.Text()); }
  static bool Matches(const FWideString& A, const FWideString& B) {
    return FFileNameRules::AreSame(A.Text(), B.Text());
  }
};

// What the input folder's own name adds below the output folder: its last name, or nothing when
// it ends with a separator.
FWideString OwnName(const FWideString& InputFolder) {
  FWideString Name(InputFolder);
  MakeRelativePath(Name, InputFolder);
  const bool bNoName = Name == FWideString(u".") || Name == FWideString(u"..");
  return bNoName ? FWideString() : Name;
}

// A folder of the walk: its number in each tree and the paths messages show for it. A folder
// that cannot be made below the output folder is still walked, so that each file below it is
// refused with Refusal.
struct FWalkFolder {
  int32 Input;
  int32 Output;
  FWideString InputPath;
  FWideString OutputPath;
  const char* Refusal = nullptr;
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
      Root.Output = Listing.OutputTree.Add(0, One(Name.Text()));
      if (FFileNameRules::IsAllowed(Name.Text())) {
        Listing.Folders.Add(FListedFolder{Root.OutputPath, 0, Name, Root.Output});
      } else {
        Root.Refusal = NameNotAllowed;
      }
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
    // The whole folder first: which of two names that the output's file system takes for one
    // comes first is the listing's order.
    struct FEntry {
      FWideString Name;
      EEntryKind Kind;
    };
    TArray<FEntry> Entries;
    const std::shared_ptr<IOpenFolder> Opened = Listing.InputTree.Open(Folder.Input);
    if (!Opened || !Files.VisitFolderAt(*Opened, [&](const TCHAR* Name, EEntryKind Kind) {
          Entries.Add(FEntry{FWideString(Name), Kind});
          return true;
        })) {
      Report("Error: could not read folder: %s.\n", Folder.InputPath);
    }
    THashMap<FWideString, bool, FOutputNameKeyFuncs> Taken;
    for (const FEntry& Entry : Entries) {
      const TCHAR* Name = Entry.Name.Text();
      FWideString InputPath(Folder.InputPath);
      JoinPath(InputPath, Name);
      FWideString OutputPath(Folder.OutputPath);
      JoinPath(OutputPath, Name);
      if (Entry.Kind != EEntryKind::Folder && IsTemporaryName(Entry.Name)) {
        Report("Error: left by an interrupted run, not handled: %s.\n", InputPath);
        continue;
      }
      const char* Refusal = Folder.Refusal;
      if (Refusal == nullptr && !FFileNameRules::IsAllowed(Name)) {
        Refusal = NameNotAllowed;
      } else if (Refusal == nullptr && Taken.FindSlot(Entry.Name) != -1) {
        Refusal = NameCollides;
      } else if (Refusal == nullptr) {
        Taken.Add(Entry.Name, true);
      }
      if (Entry.Kind == EEntryKind::Folder) {
        FEntryIdentity Identity;
        const bool bKnown = Files.QueryEntryIdentityAt(*Opened, Name, Identity);
        AddFolder(Folder, Name, InputPath, OutputPath,
                  Listing.InputTree.Add(Folder.Input, One(Name)), !bKnown || EnterOnce(Identity),
                  Refusal, Next);
      } else if (Entry.Kind == EEntryKind::Link && Refusal == nullptr) {
        AddLink(*Opened, Folder, Name, InputPath, OutputPath, Next);
      } else {
        AddFile(Folder.Input, Name, Folder, Name, InputPath, OutputPath, Refusal);
      }
    }
  }

  // An error of the walk itself, printed at once, before any file's message.
  void Report(const char* Format, const FWideString& Path) {
    // The name as the system holds it, so that it can be found again by what is printed.
    const FByteNameBuffer Bytes(Path.Text());
    PrintMessage(Format, Bytes.Get());
    Listing.bWalkFailed = true;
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
                EnterOnce(Identity), nullptr, Next);
    } else {
      const FWideString TargetName = Names.Last();
      Names.RemoveAt(Names.Num() - 1);
      AddFile(Listing.InputTree.Add(0, std::move(Names)), TargetName.Text(), Folder, Name,
              InputPath, OutputPath, nullptr);
    }
  }

  // Every folder is made below the output folder, unless Refusal says it cannot be, and then
  // each file below it is refused with it; it is listed only the first time the walk meets it
  // (links may lead back).
  void AddFolder(const FWalkFolder& Parent, const TCHAR* Name, const FWideString& InputPath,
                 const FWideString& OutputPath, int32 Input, bool bEnter, const char* Refusal,
                 TArray<FWalkFolder>& Next) {
    // A folder that would leave is not made; each file below it is refused on its own.
    if (!StaysBelow(InputPath, OutputPath)) {
      return;
    }
    const int32 Output = Listing.OutputTree.Add(Parent.Output, One(Name));
    if (Refusal == nullptr) {
      Listing.Folders.Add(FListedFolder{OutputPath, Parent.Output, FWideString(Name), Output});
    }
    if (bEnter) {
      Next.Add(FWalkFolder{Input, Output, InputPath, OutputPath, Refusal});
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
