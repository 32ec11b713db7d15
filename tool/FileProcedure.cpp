// The steps every per-file procedure shares, each with its message.
#include "FileProcedureInternal.h"

#include "CryptoContextAccessInternal.h"
#include "PrintMessage.h"
#include "files/FileManager.h"

FFileProcedure::FFileProcedure(const FWideString& OutputPath, bool bDurable)
    : Output(OutputPath, bDurable) {}

bool FFileProcedure::CreateContext() {
  Context = CreatePlatformCryptoContext();
  if (!Context) {
    PrintMessage("Error: could not create encryption context.\n");
    return false;
  }
  return true;
}

bool FFileProcedure::OpenInput(const FWideString& InputPath) {
  Reader = GetFileManagerService().OpenReadArchive(InputPath.Text(), 0);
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
