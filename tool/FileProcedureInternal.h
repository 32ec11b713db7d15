// FFileProcedure: what the per-file procedures share underneath: the crypto context, the input
// reader, the staged output with its writer, and the messages of those steps.
#pragma once

#include <memory>

#include "CryptoContext.h"
#include "FileSite.h"
#include "StagedOutputInternal.h"
#include "archives/Archive.h"
#include "strings/WideString.h"

// Each step prints its own message when it fails and returns false. A procedure calls the steps
// in its own order, since which message a broken file gets depends on that order; a procedure
// that writes nothing never opens the output. The members are released in the reverse order of
// their declaration: the writer before the staged output it writes, the context last.
struct FFileProcedure {
  // With bDurable the output is on disk, its name included, before the procedure reports it.
  explicit FFileProcedure(const FFileSite& OutputSite, bool bDurable = false);

  // A context from the "PlatformCrypto" module.
  bool CreateContext();
  bool OpenInput(const FFileSite& Input);
  // The writer of the staged output.
  bool OpenOutput();
  // Ends the procedure: destroys the writer and closes the input, then, without a Failure
  // message, puts the output in place (a failed rename gets the writer's message); with one,
  // prints it and discards the output. Whatever was stacked on the writer must be destroyed
  // first, and an archive that took over the reader must have closed it: in place, the output
  // replaces the input, and Windows replaces no open file.
  bool Finish(const char* Failure);

  std::unique_ptr<FCryptoContext> Context;
  // The archive stacked on the reader or the writer takes it over.
  std::unique_ptr<FArchive> Reader;
  FStagedOutput Output;
  std::unique_ptr<FArchive> Writer;
};
