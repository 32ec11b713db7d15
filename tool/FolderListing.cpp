// The walk of an input folder, and the mirrored output paths below the output folder.
#include "FolderListingInternal.h"

#include "PrintMessage.h"
#include "files/FileManager.h"
#include "paths/Paths.h"
#include "strings/ByteNameConversion.h"

namespace {

constexpr const char* LeavesTheFolder = "Error: file name leads outside the folder.\n";

class FListingVisitor final : public IFolderVisitor {
 public:
  FListingVisitor(const FWideString& InInputFolder, const FWideString& InOutputFolder,
                  FFolderListing& InListing)
      : InputFolder(InInputFolder), OutputFolder(InOutputFolder), Listing(InListing) {
    // What the input folder's own name adds below the output folder: its last name, or nothing
    // when it ends with a separator.
    OutputRoot = InputFolder;
    MakeRelativePath(OutputRoot, InputFolder);
    OutputRoot = JoinPaths(OutputFolder, OutputRoot);
  }

  bool Visit(const TCHAR* Path, bool bIsFolder) override {
    // The walk joins each listed name to its folder's path, so every path begins with the input
    // folder's text; the rest is the names, which no system lets hold a separator.
    const TCHAR* Names = Path + InputFolder.Length();
    while (IsSeparator(*Names)) {
      ++Names;
    }
    FWideString Output(OutputRoot);
    JoinPath(Output, Names);
    // A second wall: whatever the names are, nothing is touched outside either tree.
    const bool bStaysBelow =
        IsBelowFolder(Path, InputFolder.Text()) && IsBelowFolder(Output, OutputFolder);
    if (bIsFolder) {
      // A folder that would leave is not made; each file below it is refused on its own.
      if (bStaysBelow) {
        Listing.InputFolders.Emplace(Path);
        Listing.OutputFolders.Add(std::move(Output));
      }
      return true;
    }
    Listing.InputFiles.Emplace(Path);
    Listing.OutputFiles.Add(std::move(Output));
    Listing.Refusals.Add(bStaysBelow ? nullptr : LeavesTheFolder);
    return true;
  }

  bool GoesOnAfterUnlistedFolder(const TCHAR* Folder) override {
    // The name as the system holds it, so that it can be found again by what is printed.
    const FByteNameBuffer Name(Folder);
    PrintMessage("Error: could not read folder: %s.\n", Name.Get());
    Listing.bUnlistedFolder = true;
    return true;
  }

 private:
  const FWideString& InputFolder;
  const FWideString& OutputFolder;
  FWideString OutputRoot;
  FFolderListing& Listing;
};

}  // namespace

FFolderListing ListFolderTree(const FWideString& InputFolder, const FWideString& OutputFolder) {
  FFolderListing Listing;
  FListingVisitor Visitor(InputFolder, OutputFolder, Listing);
  GetFileManagerService().VisitFolderRecursively(InputFolder.Text(), Visitor);
  return Listing;
}
