// FStagedOutput: an output file written under a temporary name beside it and put in its place
// only once complete.
#pragma once

#include <memory>

#include "FileSite.h"
#include "archives/Archive.h"
#include "files/OpenFile.h"
#include "files/OpenFolder.h"
#include "strings/WideString.h"

// The temporary file lives in the output's own folder, so the final rename stays on one file
// system and is atomic: a reader of the output path finds the old file or the complete new one.
// Its name, ".Quarnel-<16 hex digits>.tmp", cannot be guessed; it is created exclusively and only
// its owner may read it, so nothing planted at that name is ever written through. Until it is put
// in place or discarded it is published for removal should the process be interrupted. The caller
// destroys the writer before PutInPlace or Discard; the file itself stays open until then.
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
  // Renames the temporary file over the output path. A new output is renamed still owner-only and
  // then gets what creating it plainly would give; one that replaces a file gets that file's
  // access (never its set-id or sticky bits) before the rename, and one that replaces a link gets
  // a new file's. False, with the temporary file left for Discard, when the rename fails or the
  // output path names a folder or a read-only file, which are never replaced.
  bool PutInPlace();
  // Removes the temporary file, if there is one.
  void Discard();
  // Ends a procedure's output: without an earlier Failure message, puts the file in place, and a
  // failed rename becomes WriterFailureMessage. On failure prints the message, discards the
  // temporary file and returns false.
  bool Finish(const char* Failure);

  // The temporary file as a path beside the output's, for messages and tests; empty when there
  // is none.
  FWideString GetTemporaryPath() const;

 private:
  bool OpenFolder();

  FFileSite Output;
  bool bDurable;
  // The output's folder, open from OpenWriter on.
  std::shared_ptr<IOpenFolder> Folder;
  FWideString TemporaryName;
  std::unique_ptr<IOpenFile> File;
  int32 PendingSlot = -1;
};
