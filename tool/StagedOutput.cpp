// Staging an output under a temporary name in its own folder, then one replacing rename.
#include "StagedOutputInternal.h"

#include <atomic>

#include "PrintMessage.h"
#include "ProcessIdInternal.h"
#include "files/FileManager.h"

namespace {

// The tool's write flags: 2 asks for nothing the file manager knows.
constexpr uint32 OutputWriteFlags = 2;

std::atomic<uint32> TemporaryCounter{0};

bool IsSeparator(TCHAR Char) {
  return Char == u'/' || Char == u'\\';
}

// The output path with its last name replaced by a fresh temporary name; the folder part stays
// exactly as given, relative or not.
FWideString MakeTemporaryPath(const FWideString& OutputPath) {
  int32 NameStart = OutputPath.Length();
  while (NameStart > 0 && !IsSeparator(OutputPath[NameStart - 1])) {
    --NameStart;
  }
  FWideString Path(OutputPath.Text(), NameStart);
  // Asked once: every file of a folder run takes a name.
  static const uint32 ProcessId = GetCurrentProcessId();
  Path +=
      FWideString::FromFormat(u".Quarnel-%u-%u.tmp", ProcessId, TemporaryCounter.fetch_add(1) + 1);
  return Path;
}

}  // namespace

FStagedOutput::FStagedOutput(const FWideString& InOutputPath) : OutputPath(InOutputPath) {}

std::unique_ptr<FArchive> FStagedOutput::OpenWriter() {
  IFileManagerService& Files = GetFileManagerService();
  const TCHAR* Output = OutputPath.Text();
  // What opening the output itself would have refused, refused before any work is done; one
  // look at an existing entry tells both.
  if (OutputPath.IsEmpty() || IsSeparator(OutputPath[OutputPath.Length() - 1])) {
    return nullptr;
  }
  const FEntryInfo Existing = Files.QueryEntryInfo(Output);
  if (Existing.bIsValid && (Existing.bIsFolder || Existing.bIsReadOnly)) {
    return nullptr;
  }
  TemporaryPath = MakeTemporaryPath(OutputPath);
  std::unique_ptr<FArchive> Writer = Files.OpenWriteArchive(TemporaryPath.Text(), OutputWriteFlags);
  if (Writer && Writer->HasError()) {
    Writer.reset();
    Discard();
  }
  return Writer;
}

bool FStagedOutput::PutInPlace() {
  if (TemporaryPath.IsEmpty() ||
      !GetFileManagerService().ReplaceFile(OutputPath.Text(), TemporaryPath.Text())) {
    return false;
  }
  TemporaryPath = FWideString();
  return true;
}

void FStagedOutput::Discard() {
  if (!TemporaryPath.IsEmpty()) {
    GetFileManagerService().RemoveFile(TemporaryPath.Text(), false, false, false);
    TemporaryPath = FWideString();
  }
}

bool FStagedOutput::Finish(const char* Failure) {
  if (Failure == nullptr && !PutInPlace()) {
    Failure = WriterFailureMessage;
  }
  if (Failure == nullptr) {
    return true;
  }
  PrintMessage("%s", Failure);
  Discard();
  return false;
}
