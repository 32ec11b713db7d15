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

bool FStorageFileTool::ProcessSingleFile(const FWideString& InputPath,
                                         const FWideString& OutputPath,
                                         const FSecretBytes& KeyBytes) {
  if (bEncrypt) {
    return bTitleMode && EncryptQuillholdFile(InputPath, OutputPath, KeyBytes);
  }
  if (bVerify) {
    return bTitleMode ? VerifyQuillholdFile(InputPath, KeyBytes)
                      : VerifyVornholdFile(InputPath, KeyBytes);
  }
  return bTitleMode ? DecryptQuillholdFile(InputPath, OutputPath, KeyBytes)
                    : DecryptVornholdFile(InputPath, OutputPath, KeyBytes);
}

uint32 FStorageFileTool::ProcessFolder(FWideString InputFolder, FWideString OutputFolder,
                                       FSecretBytes KeyBytes) {
  IFileManagerService& Files = GetFileManagerService();
  // The whole walk comes first, so nothing the processing writes is ever visited.
  const FFolderListing Listing = ListFolderTree(InputFolder, OutputFolder);
  const TArray<FWideString>& InputFiles = Listing.InputFiles;
  const TArray<FWideString>& OutputFiles = Listing.OutputFiles;
  if (Listing.bUnlistedFolder) {
    bRunFailed = true;
  }

  for (const FWideString& Folder : Listing.OutputFolders) {
    // A check makes no folder.
    if (!bVerify && !Files.CreateFolder(Folder.Text(), true)) {
      PrintMessage("Error: could not create directory in output path.\n");
      bRunFailed = true;
      return 0;
    }
  }

  // One look at each file's size, only when a progress line is shown.
  TArray<int64> Sizes;
  if (Progress != nullptr) {
    int64 TotalSize = 0;
    for (const FWideString& File : InputFiles) {
      Sizes.Add(std::max<int64>(Files.QueryFileSize(File.Text()), 0));
      TotalSize += Sizes.Last();
    }
    Progress->SetTotals(InputFiles.Num(), TotalSize);
  }

  // Each job prints its file's messages; the pool prints them in the order of the walk. The
  // workers find the crypto loaded; a module that cannot load fails each file with its message.
  const int32 Workers = Jobs > 0 ? Jobs : CountUsableProcessors();
  LoadPlatformCrypto();
  const int32 Processed = RunOrderedJobs(InputFiles.Num(), Workers, [&](int32 Index) {
    FProgressFileScope File(Progress, Progress != nullptr ? Sizes[Index] : 0);
    const char* Refusal = Listing.Refusals[Index];
    if (Refusal == nullptr && ProcessSingleFile(InputFiles[Index], OutputFiles[Index], KeyBytes)) {
      return true;
    }
    // The name as the system holds it, so that it can be found again by what is printed.
    const FByteNameBuffer Path(InputFiles[Index].Text());
    if (Refusal != nullptr) {
      PrintMessage(Refusal, Path.Get());
    }
    PrintMessage("Error: could not handle file: %s.\n", Path.Get());
    return false;
  });
  if (Processed < InputFiles.Num()) {
    bRunFailed = true;
  }
  return static_cast<uint32>(Processed);
}
