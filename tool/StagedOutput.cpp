// Staging an output under a temporary name in its own folder, then one replacing rename.
#include "StagedOutputInternal.h"

#include "FolderTreeInternal.h"
#include "PrintMessage.h"
#include "TemporaryNameSourceInternal.h"
#include "files/EntryInfo.h"
#include "files/FileManager.h"
#include "files/FileWriterArchive.h"
#include "files/LastErrorCode.h"
#include "files/PendingFileTable.h"
#include "paths/Paths.h"

namespace {

// Names tried before giving up: a name is taken already only when something was planted there.
constexpr int32 NameAttempts = 8;

// Where the output's name starts in its path: after the last separator.
int32 NameStart(const FWideString& Path) {
  int32 Start = Path.Length();
  while (Start > 0 && !IsSeparator(Path[Start - 1])) {
    --Start;
  }
  return Start;
}

// Whether Name can name a file of a folder at all.
bool IsFileName(const FWideString& Name) {
  return !Name.IsEmpty() && !(Name == FWideString(u".")) && !(Name == FWideString(u".."));
}

// Lends the staged output's file to a writer archive: closing the archive leaves the file open,
// so that its access can still be set through it before the rename.
class FLentOpenFile final : public IOpenFile {
 public:
  explicit FLentOpenFile(IOpenFile& InFile) : File(InFile) {}

  int64 FilePosition() override { return File.FilePosition(); }
  bool SetPosition(int64 Offset) override { return File.SetPosition(Offset); }
  bool SetPositionFromEnd(int64 Offset) override { return File.SetPositionFromEnd(Offset); }
  bool ReadBytes(uint8* Destination, int64 Count) override {
    return File.ReadBytes(Destination, Count);
  }
  bool WriteBytes(const uint8* Source, int64 Count) override {
    return File.WriteBytes(Source, Count);
  }
  bool FlushToDisk(bool bFull) override { return File.FlushToDisk(bFull); }
  bool CutToLength(int64 Length) override { return File.CutToLength(Length); }
  int64 FileLength() override { return File.FileLength(); }
  bool SetAccessLike(const FEntryInfo& Replaced) override { return File.SetAccessLike(Replaced); }

 private:
  IOpenFile& File;
};

}  // namespace

FStagedOutput::FStagedOutput(const FFileSite& InOutput, bool bInDurable)
    : Output(InOutput), bDurable(bInDurable) {
  if (Output.Tree == nullptr) {
    Output.Name = FWideString(Output.Path.Text() + NameStart(Output.Path));
  }
}

FStagedOutput::~FStagedOutput() {
  Discard();
}

bool FStagedOutput::OpenFolder() {
  if (Output.Tree != nullptr) {
    Folder = Output.Tree->Open(Output.Folder);
    return Folder != nullptr;
  }
  // The folders of a path given alone are the user's choice; missing ones are created.
  IFileManagerService& Files = GetFileManagerService();
  const FWideString FolderPath(Output.Path.Text(), NameStart(Output.Path));
  Folder = Files.OpenFolder(FolderPath.Text());
  if (!Folder && Files.CreateFolder(FolderPath.Text(), true)) {
    Folder = Files.OpenFolder(FolderPath.Text());
  }
  return Folder != nullptr;
}

std::unique_ptr<FArchive> FStagedOutput::OpenWriter() {
  IFileManagerService& Files = GetFileManagerService();
  // A path that can never name a file is refused before any work is done. What is already at
  // the output path is looked at only when the output is put in place (PutInPlace).
  if (!IsFileName(Output.Name) || !OpenFolder()) {
    return nullptr;
  }
  for (int32 Attempt = 0; Attempt < NameAttempts && !File; ++Attempt) {
    uint64 Part = 0;
    if (!FTemporaryNameSource::Next(Part)) {
      return nullptr;
    }
    const FWideString Name =
        FWideString::FromFormat(u".Quarnel-%016llx.tmp", static_cast<unsigned long long>(Part));
    // Published before the file exists, so that no moment leaves it unlisted.
    PendingSlot = FPendingFileTable::Publish(*Folder, Name.Text());
    File = Files.CreateNewFileAt(*Folder, Name.Text());
    if (File) {
      TemporaryName = Name;
      break;
    }
    const int32 Code = GetLastErrorCode();
    FPendingFileTable::Clear(PendingSlot);
    PendingSlot = -1;
    if (!IsEntryExistsCode(Code)) {
      return nullptr;
    }
  }
  if (!File) {
    return nullptr;
  }
  return std::make_unique<FFileWriterArchive>(
      std::make_unique<FLentOpenFile>(*File), GetTemporaryPath().Text(), 0,
      EWriteFlags::ReplaceExisting, FFileWriterArchive::StandardBufferSize);
}

FWideString FStagedOutput::GetTemporaryPath() const {
  if (TemporaryName.IsEmpty()) {
    return FWideString();
  }
  FWideString Path(Output.Path.Text(), NameStart(Output.Path));
  Path += TemporaryName;
  return Path;
}

bool FStagedOutput::PutInPlace() {
  if (!File) {
    return false;
  }
  IFileManagerService& Files = GetFileManagerService();
  // The data reaches the disk before the name does, so that a crash never leaves the output
  // path naming a file whose data was lost. Best effort, as the folder's flush below: the file
  // is complete and readable either way.
  if (bDurable) {
    File->FlushToDisk();
  }
  // Most outputs are new, so a rename that never replaces is tried first, the file still
  // owner-only: it gets what a new file gets only once in place, so nobody else can read it under
  // its temporary name. Only an output that is there already costs a look, for what replacing it
  // refuses and keeps; its final access, which may be narrower, is set before the rename. A file
  // system that keeps no such bits refuses the change, and the output is then only narrower than
  // it would be. The file stays open until then, as its access is set through it.
  const TCHAR* Name = Output.Name.Text();
  bool bPlaced = Files.PlaceFileAt(*Folder, Name, TemporaryName.Text());
  if (bPlaced) {
    File->SetAccessLike(FEntryInfo());
  } else if (IsEntryExistsCode(GetLastErrorCode())) {
    const FEntryInfo Replaced = Files.QueryEntryInfoAt(*Folder, Name);
    // A link is replaced by a new file: what it points to lends neither its bits nor its owner,
    // and is neither read nor written.
    if (Replaced.bIsLink || !Replaced.bIsValid || (!Replaced.bIsFolder && !Replaced.bIsReadOnly)) {
      File->SetAccessLike(Replaced.bIsLink ? FEntryInfo() : Replaced);
      bPlaced = Files.ReplaceFileAt(*Folder, Name, TemporaryName.Text());
    }
  }
  File.reset();
  if (!bPlaced) {
    return false;
  }
  FPendingFileTable::Clear(PendingSlot);
  PendingSlot = -1;
  TemporaryName = FWideString();
  // Best effort: the file is in place either way.
  if (bDurable) {
    Files.FlushOpenFolder(*Folder);
  }
  return true;
}

void FStagedOutput::Discard() {
  File.reset();
  if (!TemporaryName.IsEmpty()) {
    GetFileManagerService().RemoveFileAt(*Folder, TemporaryName.Text());
    TemporaryName = FWideString();
  }
  FPendingFileTable::Clear(PendingSlot);
  PendingSlot = -1;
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
