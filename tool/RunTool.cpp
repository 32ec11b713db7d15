// The run: the key first, then one file or a whole folder tree.
#include <algorithm>
#include <memory>

#include "CryptoContextAccessInternal.h"
#include "FolderListingInternal.h"
#include "OrderedJobsInternal.h"
#include "PrintMessage.h"
#include "ProgressLineInternal.h"
#include "StorageFileTool.h"
#include "files/FileManager.h"
#include "files/LastErrorCode.h"
#include "paths/Paths.h"
#include "strings/ByteNameConversion.h"
#include "threads/ProcessorCount.h"

uint32 FStorageFileTool::RunTool() {
  bRunFailed = false;
  if (!bValid) {
    return 0;
  }
  if (Key.IsEmpty() && !ReadKeyFile()) {
    PrintMessage("Error: could not read key file.\n");
    bRunFailed = true;
    return 0;
  }
  const FSecretBytes KeyBytes = bTitleMode ? DecodeKey() : PrepareVornholdKey();
  WipeKeyText();
  if (KeyBytes.IsEmpty()) {
    bRunFailed = true;
    return 0;
  }
  // On a terminal only: scripts pay nothing for the thread or for the sizes it needs.
  const std::unique_ptr<FProgressLine> Line = bQuiet ? nullptr : FProgressLine::StartOnTerminal();
  Progress = Line.get();
  uint32 Processed = 0;
  IFileManagerService& Files = GetFileManagerService();
  if (Files.FolderExists(Input.Text())) {
    Processed = ProcessFolder(Input, Output, KeyBytes);
  } else {
    int64 Size = 0;
    if (Progress != nullptr) {
      Size = std::max<int64>(Files.QueryFileSize(Input.Text()), 0);
      Progress->SetTotals(-1, Size);
    }
    FProgressFileScope File(Progress, Size);
    if (ProcessSingleFile(Input, Output, KeyBytes)) {
      Processed = 1;
    } else {
      bRunFailed = true;
    }
  }
  Progress = nullptr;
  return Processed;
}

int FStorageFileTool::GetExitCode() const {
  if (!bExitStatus) {
    return 0;
  }
  // Help was asked for: the usage text is the answer, not a refusal.
  if (!bValid) {
    return bHelp ? 0 : 2;
  }
  return bRunFailed ? 1 : 0;
}

bool FStorageFileTool::ProcessSingleFile(const FFileSite& Input, const FFileSite& Output,
                                         const FSecretBytes& KeyBytes) {
  if (bEncrypt) {
    return bTitleMode && EncryptQuillholdFile(Input, Output, KeyBytes);
  }
  if (bVerify) {
    return bTitleMode ? VerifyQuillholdFile(Input, KeyBytes) : VerifyVornholdFile(Input, KeyBytes);
  }
  return bTitleMode ? DecryptQuillholdFile(Input, Output, KeyBytes)
                    : DecryptVornholdFile(Input, Output, KeyBytes);
}

namespace {

// Makes the listed folders below the output folder, in walk order, each then opened as the
// folder it must be: one that turns out to be a link, planted there before the run, is not
// written through. False, after the messages, when one cannot be made or is a link.
bool MakeOutputFolders(FFolderListing& Listing) {
  IFileManagerService& Files = GetFileManagerService();
  for (const FListedFolder& Folder : Listing.Folders) {
    const std::shared_ptr<IOpenFolder> Parent = Listing.OutputTree.Open(Folder.Parent);
    if (Parent && Files.CreateFolderAt(*Parent, Folder.Name.Text()) &&
        Listing.OutputTree.Open(Folder.Folder)) {
      continue;
    }
    if (IsLinkCode(GetLastErrorCode())) {
      const FByteNameBuffer Path(Folder.OutputPath.Text());
      PrintMessage("Error: output folder is a link: %s.\n", Path.Get());
    }
    PrintMessage("Error: could not create directory in output path.\n");
    return false;
  }
  return true;
}

}  // namespace

uint32 FStorageFileTool::ProcessFolder(FWideString InputFolder, FWideString OutputFolder,
                                       FSecretBytes KeyBytes) {
  IFileManagerService& Files = GetFileManagerService();
  // The whole walk comes first, so nothing the processing writes is ever visited.
  FFolderListing Listing(InputFolder, OutputFolder);
  ListFolderTree(InputFolder, OutputFolder, Listing);
  if (Listing.bUnlistedFolder) {
    bRunFailed = true;
  }
  // A check makes no folder.
  if (!bVerify && !MakeOutputFolders(Listing)) {
    bRunFailed = true;
    return 0;
  }

  // One look at each file's size, only when a progress line is shown.
  TArray<int64> Sizes;
  if (Progress != nullptr) {
    int64 TotalSize = 0;
    for (const FListedFile& File : Listing.Files) {
      const std::shared_ptr<IOpenFolder> Folder = Listing.InputTree.Open(File.InputFolder);
      Sizes.Add(
          Folder ? std::max<int64>(Files.QueryEntryInfoAt(*Folder, File.InputName.Text()).Size, 0)
                 : 0);
      TotalSize += Sizes.Last();
    }
    Progress->SetTotals(Listing.Files.Num(), TotalSize);
  }

  // Each job prints its file's messages; the pool prints them in the order of the walk. The
  // workers find the crypto loaded; a module that cannot load fails each file with its message.
  const int32 Workers = Jobs > 0 ? Jobs : CountUsableProcessors();
  LoadPlatformCrypto();
  const int32 Processed = RunOrderedJobs(Listing.Files.Num(), Workers, [&](int32 Index) {
    FProgressFileScope Scope(Progress, Progress != nullptr ? Sizes[Index] : 0);
    const FListedFile& File = Listing.Files[Index];
    if (File.Refusal == nullptr) {
      const FFileSite Input(File.InputPath, Listing.InputTree, File.InputFolder, File.InputName);
      const FFileSite Output(File.OutputPath, Listing.OutputTree, File.OutputFolder,
                             File.OutputName);
      if (ProcessSingleFile(Input, Output, KeyBytes)) {
        return true;
      }
    }
    // The name as the system holds it, so that it can be found again by what is printed.
    const FByteNameBuffer Path(File.InputPath.Text());
    if (File.Refusal != nullptr) {
      PrintMessage(File.Refusal, Path.Get());
    }
    PrintMessage("Error: could not handle file: %s.\n", Path.Get());
    return false;
  });
  if (Processed < Listing.Files.Num()) {
    bRunFailed = true;
  }
  return static_cast<uint32>(Processed);
}
