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
  bool LinkInto(IOpenFolder& Folder, const TCHAR* Name) override {
    return File.LinkInto(Folder, Name);
  }
  bool SetDeleteOnClose(bool bDelete) override { return File.SetDeleteOnClose(bDelete); }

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
  // A path that can never name a file is refused before any work is done. What is already at
  // the output path is looked at only when the output is put in place (PutInPlace).
  if (!IsFileName(Output.Name) || !OpenFolder()) {
    return nullptr;
  }
  // Without a name where the file system allows: whatever ends the process, even SIGKILL or a
  // power cut, then leaves nothing of it.
  IFileManagerService& Files = GetFileManagerService();
  File = Files.CreateUnnamedFileAt(*Folder);
  if (!File) {
    if (!TakeTemporaryName([&](const TCHAR* Name) {
          File = Files.CreateNewFileAt(*Folder, Name);
          return File != nullptr;
        })) {
      return nullptr;
    }
    // Windows then removes it itself however the process ends, until it is complete.
    File->SetDeleteOnClose(true);
  }
  return std::make_unique<FFileWriterArchive>(std::make_unique<FLentOpenFile>(*File),
                                              Output.Path.Text(), 0, EWriteFlags::ReplaceExisting,
                                              FFileWriterArchive::StandardBufferSize);
}

bool FStagedOutput::TakeTemporaryName(TFunctionRef<bool(const TCHAR* Name)> Make) {
  for (int32 Attempt = 0; Attempt < NameAttempts; ++Attempt) {
    uint64 Part = 0;
    if (!FTemporaryNameSource::Next(Part)) {
      return false;
    }
    const FWideString Name = MakeTemporaryName(Part);
    // Published before the name exists, so that no moment leaves it unlisted; a run that is
    // being stopped makes nothing more.
    PendingSlot = FPendingFileTable::Publish(*Folder, Name.Text());
    if (PendingSlot == FPendingFileTable::Stopped) {
      PendingSlot = -1;
      return false;
    }
    const bool bMade = Make(Name.Text());
    const int32 Code = GetLastErrorCode();
    FPendingFileTable::Settle(PendingSlot);
    if (bMade) {
      TemporaryName = Name;
      return true;
    }
    FPendingFileTable::Clear(PendingSlot);
    PendingSlot = -1;
    if (!IsEntryExistsCode(Code)) {
      return false;
    }
  }
  return false;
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
  const bool bPlaced = Place();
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

bool FStagedOutput::Place() {
  IFileManagerService& Files = GetFileManagerService();
  const TCHAR* Name = Output.Name.Text();
  // Most outputs are new, so a name is first given that never replaces, the file still
  // owner-only: it gets what a new file gets only once in place, so nobody else can read it
  // first. A file system that keeps no such bits refuses the change, and the output is then only
  // narrower than it would be. The file stays open throughout, as its access is set through it.
  const bool bUnnamed = TemporaryName.IsEmpty();
  if (!bUnnamed) {
    // Complete now: Windows may keep it, and renames it only without the mark.
    File->SetDeleteOnClose(false);
  }
  if (bUnnamed ? File->LinkInto(*Folder, Name)
               : Files.PlaceFileAt(*Folder, Name, TemporaryName.Text())) {
    File->SetAccessLike(FEntryInfo());
    return true;
  }
  if (!IsEntryExistsCode(GetLastErrorCode())) {
    return false;
  }
  // An output that is there already costs a look, for what replacing it refuses and keeps. A
  // link is replaced by a new file: what it points to lends neither its bits nor its owner, and
  // is neither read nor written. The final access, which may be narrower, is set before the file
  // has any name another user could open.
  const FEntryInfo Replaced = Files.QueryEntryInfoAt(*Folder, Name);
  if (!Replaced.bIsLink && Replaced.bIsValid && (Replaced.bIsFolder || Replaced.bIsReadOnly)) {
    return false;
  }
  File->SetAccessLike(Replaced.bIsLink ? FEntryInfo() : Replaced);
  // A file without a name gets one of its own for the replacing rename: the only moment it has
  // a name before its final one, published throughout.
  if (bUnnamed && !TakeTemporaryName(
                      [&](const TCHAR* Temporary) { return File->LinkInto(*Folder, Temporary); })) {
    return false;
  }
  return Files.ReplaceFileAt(*Folder, Name, TemporaryName.Text());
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
