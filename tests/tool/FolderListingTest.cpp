#include "FolderListingInternal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FaultyFileLayer.h"
#include "FileContents.h"
#include "ForwardingFileLayer.h"
#include "MessageCaptureInternal.h"
#include "TempFolder.h"
#include "Utf8Text.h"
#include "paths/Paths.h"

namespace {

// Adds one file of its own to the listing of the folder Root, and cannot list folders named
// "locked": what a system could never list, and what one may refuse.
class FPlantingLayer : public FForwardingFileLayer {
 public:
  FPlantingLayer(IPlatformFileLayer& InLower, FWideString InRoot, const TCHAR* InPlanted)
      : FForwardingFileLayer(InLower), Root(std::move(InRoot)), Planted(InPlanted) {}
  const TCHAR* GetLayerName() const override { return u"Planting"; }

  bool VisitFolderAt(IOpenFolder& Folder, FFolderEntryVisitFunction Visit) override {
    const FWideString Path = ResolveFolderPath(Folder);
    if (NamePart(Path) == FWideString(u"locked")) {
      return false;
    }
    return FForwardingFileLayer::VisitFolderAt(Folder, Visit) &&
           (Planted == nullptr || !(Path == Root) || Visit(Planted, EEntryKind::File));
  }

 private:
  FWideString Root;
  const TCHAR* Planted;
};

}  // namespace

// Whatever name a listing hands over, a file that would leave either tree is refused before
// anything touches it; names that only look odd keep every byte.
TEST(FolderListingTest, RefusesNamesThatLeaveTheTree) {
  constexpr bool bWindows = QUARNEL_PLATFORM_WINDOWS;
  struct FCase {
    const TCHAR* Planted;
    bool bRefused;
  };
  const FCase Cases[] = {
      {u"..", true},
      {u".", true},
      {u"../../x", true},
      {u"sub/../../x", true},
      {u"..\\..\\x", bWindows},
      // Windows cannot hold a name that ends in a dot: refused there as not allowed.
      {u"v1.", bWindows},
      {u"...", bWindows},
      // Windows reads two names here, the second still inside.
      {u"back\\slash", false},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(Utf8Text(C.Planted));
    FTempFolder Temp;
    std::filesystem::create_directories(Temp / "in");
    WriteFileText(Temp / "in/a.qh", "a");
    const FWideString Input = WideText((Temp / "in").string() + "/");
    const FWideString Output = WideText((Temp / "out").string());
    const FWideString Resolved = WideText(std::filesystem::canonical(Temp / "in").generic_string());
    FPlantingLayer Planting(GetTopFileLayer(), Resolved, C.Planted);
    FScopedTopFileLayer Scope(Planting);
    FFolderListing Listing(Input, Output);
    ListFolderTree(Input, Output, Listing);
    ASSERT_EQ(Listing.Files.Num(), 2);
    // The planted entry comes last in its folder.
    EXPECT_EQ(Listing.Files[0].Refusal, nullptr);
    EXPECT_EQ(Listing.Files[1].Refusal != nullptr, C.bRefused);
    FWideString Expected = Output;
    JoinPath(Expected, C.Planted);
    EXPECT_EQ(Utf8Text(Listing.Files[1].OutputPath), Utf8Text(Expected));
    EXPECT_FALSE(Listing.bWalkFailed);
  }
}

// A folder that cannot be listed is named at once; its siblings are listed all the same, and the
// folder itself is still mirrored.
TEST(FolderListingTest, GoesOnPastAFolderItCannotList) {
  FTempFolder Temp;
  for (const char* Folder : {"in/a", "in/locked", "in/z"}) {
    std::filesystem::create_directories(Temp / Folder);
  }
  WriteFileText(Temp / "in/a/x.qh", "x");
  WriteFileText(Temp / "in/locked/y.qh", "y");
  WriteFileText(Temp / "in/z/z.qh", "z");
  FPlantingLayer Refusing(GetTopFileLayer(), FWideString(), nullptr);
  FScopedTopFileLayer Scope(Refusing);
  FMessageCapture Capture;
  const FWideString Input = WideText((Temp / "in").string());
  const FWideString Output = WideText((Temp / "out").string());
  FFolderListing Listing(Input, Output);
  ListFolderTree(Input, Output, Listing);
  EXPECT_EQ(Capture.Take(),
            "Error: could not read folder: " + (Temp / "in/locked").string() + ".\n");
  EXPECT_TRUE(Listing.bWalkFailed);
  std::vector<std::string> Files;
  for (const FListedFile& File : Listing.Files) {
    Files.push_back(Utf8Text(File.OutputPath));
  }
  std::sort(Files.begin(), Files.end());
  EXPECT_EQ(Files, (std::vector<std::string>{(Temp / "out/in/a/x.qh").string(),
                                             (Temp / "out/in/z/z.qh").string()}));
  // The input folder's own name, then a, locked and z.
  EXPECT_EQ(Listing.Folders.Num(), 4);
}
