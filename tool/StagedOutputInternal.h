// FStagedOutput: an output file written without a name, or under a temporary one, in its own
// folder and put in its place only once complete.
#pragma once

#include <memory>

#include "FileSite.h"
#include "archives/Archive.h"
#include "containers/FunctionRef.h"
#include "files/OpenFile.h"
#include "files/OpenFolder.h"
#include "strings/WideString.h"

// The file lives in the output's own folder, so that its final name is given on one file system
// in one atomic step: a reader of the output path finds the old file or the complete new one.
// Where the file system allows (O_TMPFILE), it has no name at all until it is complete, so that
// nothing of it outlives the process, however that ends; a new output is then linked to its name,
// and one that replaces a file is linked under a temporary name and renamed over it. Elsewhere
// it is written under a temporary name, ".Quarnel-<16 hex digits>.tmp", which cannot be guessed,
// made exclusively and readable by its owner only, so nothing planted at that name is ever
// written through (on Windows the system removes such a file itself until it is complete). A
// temporary name is published in the pending table from before it exists until it is gone. The
// caller destroys the writer before PutInPlace or Discard; the file itself stays open until then.
class FStagedOutput {
 public:
  // What a procedure prints when its output cannot be written or put in place.
  static constexpr const char* WriterFailureMessage =
      "Error: could not create file writer (NOTE: you may need to delete existing file).\n";

  // With bInDurable, the file's data is put on disk before the rename, and the folder's record of
  // the new name after it. The folder of an output given by path alone is opened (and made, when
  // missing) only when the writer is.
  explicit FStagedOutput(const FFileSite& InOutput, bool bInDurable = false);
  // Discards a temporary file that was neither put in place nor discarded.
  ~FStagedOutput();
  FStagedOutput(const FStagedOutput&) = delete;
  FStagedOutput& operator=(const FStagedOutput&) = delete;

  // The writer of the temporary file. Null when that fails, also after a few names taken
  // already, or when the output's name is empty, "." or "..", or its folder cannot be opened.
  std::unique_ptr<FArchive> OpenWriter();
  // Gives the file the output's name. A new output gets it still owner-only and then what
  // creating it plainly would give; one that replaces a file gets that file's access (never its
  // set-id or sticky bits) first, and one that replaces a link gets a new file's. False, with the
  // file left for Discard, when that fails or the output path names a folder or a read-only file,
  // which are never replaced.
  bool PutInPlace();
  // Removes the temporary file, if there is one.
  void Discard();
  // Ends a procedure's output: without an earlier Failure message, puts the file in place, and a
  // failed rename becomes WriterFailureMessage. On failure prints the message, discards the
  // temporary file and returns false.
  bool Finish(const char* Failure);

  // The temporary name as a path beside the output's, for tests; empty while the file has none.
  FWideString GetTemporaryPath() const;

 private:
  bool OpenFolder();
  // Finds a free temporary name beside the output and has Make(name) make the file there,
  // published in the pending table from before it exists. False when no name was free or Make
  // failed otherwise, or the run is being stopped.
  bool TakeTemporaryName(TFunctionRef<bool(const TCHAR* Name)> Make);
  // Gives the complete file its final name (see PutInPlace).
  bool Place();

  FFileSite Output;
  bool bDurable;
  // The output's folder, open from OpenWriter on.
  std::shared_ptr<IOpenFolder> Folder;
  FWideString TemporaryName;
  std::unique_ptr<IOpenFile> File;
  int32 PendingSlot = -1;
};
