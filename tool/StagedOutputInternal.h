// FStagedOutput: an output file written under a temporary name beside it and put in its place
// only once complete.
#pragma once

#include <memory>

#include "archives/Archive.h"
#include "strings/WideString.h"

// The temporary file lives in the output's own folder, so the final rename stays on one file
// system and is atomic: a reader of the output path finds the old file or the complete new one.
// Its name starts with a dot and carries the process id and a counter, so no two outputs of any
// running process share one. The caller destroys the writer before PutInPlace or Discard.
class FStagedOutput {
 public:
  // What a procedure prints when its output cannot be written or put in place.
  static constexpr const char* WriterFailureMessage =
      "Error: could not create file writer (NOTE: you may need to delete existing file).\n";

  explicit FStagedOutput(const FWideString& InOutputPath);

  // The writer of the temporary file, opened as the output's own would be (missing folders are
  // created). Null when that fails, or when the output path could never be replaced: it names a
  // folder or a read-only file, or ends with a separator.
  std::unique_ptr<FArchive> OpenWriter();
  // Renames the temporary file over the output path; false, with the temporary file left for
  // Discard, when the rename fails.
  bool PutInPlace();
  // Removes the temporary file, if there is one.
  void Discard();
  // Ends a procedure's output: without an earlier Failure message, puts the file in place, and a
  // failed rename becomes WriterFailureMessage. On failure prints the message, discards the
  // temporary file and returns false.
  bool Finish(const char* Failure);

  const FWideString& GetTemporaryPath() const { return TemporaryPath; }

 private:
  FWideString OutputPath;
  FWideString TemporaryPath;
};
