// The run: the key first, then one file or a whole folder tree.
#include "PrintMessage.h"
#include "StorageFileTool.h"
#include "files/FileManager.h"
#include "paths/Paths.h"
#include "strings/ByteNameConversion.h"

uint32 FStorageFileTool::RunTool() {
  bRunFailed = false;
  if (!bValid) {
    return 0;
  }
  const TArray<uint8> KeyBytes = bTitleMode ? DecodeKey() : PrepareVornholdKey();
  if (KeyBytes.Num() == 0) {
    bRunFailed = true;
    return 0;
  }
  if (GetFileManagerService().FolderExists(Input.Text())) {
    return ProcessFolder(Input, Output, KeyBytes);
  }
  if (!ProcessSingleFile(Input, Output, KeyBytes)) {
    bRunFailed = true;
    return 0;
  }
  return 1;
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
                                         const TArray<uint8>& KeyBytes) {
  if (bEncrypt) {
    return bTitleMode && EncryptQuillholdFile(InputPath, OutputPath, KeyBytes);
  }
  return bTitleMode ? DecryptQuillholdFile(InputPath, OutputPath, KeyBytes)
                    : DecryptVornholdFile(InputPath, OutputPath, KeyBytes);
}

uint32 FStorageFileTool::ProcessFolder(FWideString InputFolder, FWideString OutputFolder,
                                       TArray<uint8> KeyBytes) {
  IFileManagerService& Files = GetFileManagerService();
  TArray<FWideString> InputFiles;
  TArray<FWideString> InputFolders;
  TArray<FWideString> OutputFiles;
  TArray<FWideString> OutputFolders;
  // The whole walk comes first, so nothing the processing writes is ever visited.
  Files.VisitFolderRecursively(InputFolder.Text(), [&](const TCHAR* Path, bool bIsFolder) {
    if (ArePathsEqual(Path, InputFolder.Text())) {
      return true;
    }
    FWideString Relative(Path);
    if (!MakeRelativePath(Relative, InputFolder)) {
      return true;
    }
    const FWideString OutputPath = JoinPaths(OutputFolder, Relative);
    (bIsFolder ? InputFolders : InputFiles).Add(FWideString(Path));
    (bIsFolder ? OutputFolders : OutputFiles).Add(OutputPath);
    return true;
  });

  for (const FWideString& Folder : OutputFolders) {
    if (!Files.CreateFolder(Folder.Text(), true)) {
      PrintMessage("Error: could not create directory in output path.\n");
      bRunFailed = true;
      return 0;
    }
  }

  uint32 Processed = 0;
  for (int32 Index = 0; Index < InputFiles.Num(); ++Index) {
    if (ProcessSingleFile(InputFiles[Index], OutputFiles[Index], KeyBytes)) {
      ++Processed;
    } else {
      bRunFailed = true;
      // The name as the system holds it, so that it can be found again by what is printed.
      const FByteNameBuffer Path(InputFiles[Index].Text());
      PrintMessage("Error: could not handle file: %s.\n", Path.Get());
    }
  }
  return Processed;
}
