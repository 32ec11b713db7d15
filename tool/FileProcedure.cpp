// The steps every per-file procedure shares, each with its message.
#include "FileProcedureInternal.h"

#include "CryptoContextAccessInternal.h"
#include "FolderTreeInternal.h"
#include "PrintMessage.h"
#include "files/FileManager.h"

FFileProcedure::FFileProcedure(const FFileSite& OutputSite, bool bDurable)
    : Output(OutputSite, bDurable) {}

bool FFileProcedure::CreateContext() {
  Context = CreatePlatformCryptoContext();
  if (!Context) {
    PrintMessage("Error: could not create encryption context.\n");
    return false;
  }
  return true;
}

bool FFileProcedure::OpenInput(const FFileSite& Input) {
  IFileManagerService& Files = GetFileManagerService();
  if (Input.Tree == nullptr) {
    Reader = Files.OpenReadArchive(Input.Path.Text(), 0);
  } else if (const std::shared_ptr<IOpenFolder> Folder = Input.Tree->Open(Input.Folder)) {
    // The file stays open on its own; its folder may close, so that a run with many workers
    // holds fewer folders open.
    Reader = Files.OpenReadArchiveAt(*Folder, Input.Name.Text(), Input.Path.Text());
  }
  if (!Reader || Reader->HasError()) {
    PrintMessage("Error: could not read input file.\n");
    return false;
  }
  return true;
}

bool FFileProcedure::OpenOutput() {
  Writer = Output.OpenWriter();
  if (!Writer) {
    PrintMessage("%s", FStagedOutput::WriterFailureMessage);
    return false;
  }
  return true;
}

bool FFileProcedure::Finish(const char* Failure) {
  // The temporary file can be removed, or renamed, only once no writer holds it; and Windows
  // replaces a file only once nothing holds it, the input included when the output replaces it.
  Writer.reset();
  Reader.reset();
  return Output.Finish(Failure);
}
