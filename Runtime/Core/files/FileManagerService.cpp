// The file manager: policies over the top file layer (parent folders before a write, retried
// moves, buffered archives around open files).
#include "files/FileManagerService.h"

#include "EnteredFoldersInternal.h"
#include "FatalError.h"
#include "files/FileReaderArchive.h"
#include "files/FileWriterArchive.h"
#include "files/LastErrorCode.h"
#include "files/Wildcard.h"
#include "paths/BaseFolder.h"
#include "paths/Paths.h"
#include "strings/TextCompare.h"
#include "strings/Utf8Conversion.h"
#include "threads/Sleep.h"

namespace {

// Buffer size in bytes handed to every reader archive opened here.
constexpr int64 ReadBufferSize = 1024;
// With 10 retries 0.5 s apart, a move that keeps failing gives up after about 5 s of waiting
// beyond the first try.
constexpr float RetryWaitSeconds = 0.5f;
constexpr int32 MoveRetries = 10;

// Looked up on each call, so a layer set later with SetTopFileLayer takes effect from the next
// operation.
IPlatformFileLayer& Layer() {
  return GetTopFileLayer();
}

const TCHAR* OrEmpty(const TCHAR* Text) {
  return Text ? Text : u"";
}

// Source and Destination name the same file: the same text once made full, or the same entry
// reached through another name, such as a link.
bool IsSameFile(const TCHAR* Destination, const TCHAR* Source) {
  // If either identity cannot be read, the two paths count as different files.
  if (ArePathsEqual(OrEmpty(Destination), OrEmpty(Source))) {
    return true;
  }
  FEntryIdentity To;
  FEntryIdentity From;
  return Layer().QueryEntryIdentity(Destination, To) && Layer().QueryEntryIdentity(Source, From) &&
         To.Device == From.Device && To.Node == From.Node;
}

// Copies through a reader and a writer archive in 64 KiB steps, reporting after each step. A
// failed or cancelled copy leaves no partial destination behind.
ECopyOutcome CopyWithProgress(IFileManagerService& Files, const TCHAR* Destination,
                              const TCHAR* Source, ICopyProgress& Progress, uint32 ReadFlags,
                              uint32 WriteFlags) {
  // A 150 KiB source goes in steps of 64, 64 and 22 KiB and reports about 0.43, 0.85 and 1.0.
  constexpr int64 StepSize = 64 * 1024;
  std::unique_ptr<FArchive> Reader = Files.OpenReadArchive(Source, ReadFlags);
  if (!Reader) {
    return ECopyOutcome::Failed;
  }
  std::unique_ptr<FArchive> Writer = Files.OpenWriteArchive(Destination, WriteFlags);
  if (!Writer) {
    return ECopyOutcome::Failed;
  }

  const int64 Total = Reader->GetTotalSize();
  TArray<uint8> Buffer;
  Buffer.SetNumUninitialized(static_cast<int32>(Total < StepSize ? Total : StepSize));
  ECopyOutcome Outcome = ECopyOutcome::Succeeded;
  int64 Done = 0;
  // The loop runs once even for an empty source: a zero-byte step, then a single report of 1.0.
  do {
    const int64 Step = Total - Done < StepSize ? Total - Done : StepSize;
    Reader->SerializeBytes(Buffer.GetData(), Step);
    Writer->SerializeBytes(Buffer.GetData(), Step);
    // Both archives are checked after each step, so a short read is not written on as if it were
    // whole.
    if (Reader->HasError() || Writer->HasError()) {
      Outcome = ECopyOutcome::Failed;
      break;
    }
    Done += Step;
    const float Fraction = Total > 0 ? static_cast<float>(Done) / static_cast<float>(Total) : 1.0f;
    if (!Progress.ReportProgress(Fraction)) {
      Outcome = ECopyOutcome::Cancelled;
      break;
    }
  } while (Done < Total);

  // A failed close turns only a success into a failure; a cancelled copy stays cancelled.
  if (!Writer->CloseArchive() && Outcome == ECopyOutcome::Succeeded) {
    Outcome = ECopyOutcome::Failed;
  }
  // The writer is released before the delete, so the destination is no longer held open when it is
  // removed.
  Writer.reset();
  if (Outcome != ECopyOutcome::Succeeded) {
    Layer().DeleteOneFile(Destination);
  }
  return Outcome;
}

// Collects depth-first under Start: the matches of Pattern in this folder are added as full paths,
// then every subfolder is descended into. Entered is shared through the whole recursion.
void ListEntriesBelow(IFileManagerService& Files, FEnteredFolders& Entered,
                      TArray<FWideString>& Result, const FWideString& Start, const TCHAR* Pattern,
                      bool bFiles, bool bFolders) {
  TArray<FWideString> Found;
  Files.ListEntries(Found, JoinPaths(Start, Pattern).Text(), bFiles, bFolders);
  for (const FWideString& Name : Found) {
    Result.Add(JoinPaths(Start, Name));
  }
  TArray<FWideString> Folders;
  // Listing with "*" finds every subfolder whatever Pattern is, so a pattern that matches no
  // folder still reaches the files below.
  Files.ListEntries(Folders, JoinPaths(Start, u"*").Text(), false, true);
  for (const FWideString& Name : Folders) {
    const FWideString Folder = JoinPaths(Start, Name);
    // Links may lead back up; each folder is listed once.
    if (Entered.Enter(Folder.Text())) {
      ListEntriesBelow(Files, Entered, Result, Folder, Pattern, bFiles, bFolders);
    }
  }
}

}  // namespace

void FFileManagerService::SetIsolationEnabled(bool bEnabled) {
  Layer().SetIsolationEnabled(bEnabled);
}

bool FFileManagerService::IsIsolationEnabled() {
  return Layer().IsIsolationEnabled();
}

std::unique_ptr<FArchive> FFileManagerService::OpenReadArchive(const TCHAR* Path,
                                                               uint32 ReadFlags) {
  // ShareForWriting lets others write to the file while it is read.
  std::unique_ptr<IOpenFile> File =
      Layer().OpenForRead(Path, (ReadFlags & EReadFlags::ShareForWriting) != 0);
  if (!File) {
    if ((ReadFlags & EReadFlags::FailIsFatal) != 0) {
      // The path is converted to UTF-8 for the message.
      const FUtf8TextBuffer Text(OrEmpty(Path));
      ReportFatalError(__FILE__, __LINE__, "Failed to read file: %s", Text.Get());
    }
    return nullptr;
  }
  // The size is read once, at open, and fixed in the archive.
  const int64 Size = File->FileLength();
  return std::make_unique<FFileReaderArchive>(std::move(File), Path, Size, ReadBufferSize);
}

std::unique_ptr<FArchive> FFileManagerService::OpenWriteArchive(const TCHAR* Path,
                                                                uint32 WriteFlags) {
  // The flag is cleared before the open is tried.
  if ((WriteFlags & EWriteFlags::ClearReadOnly) != 0) {
    Layer().SetFileReadOnly(Path, false);
  }
  const bool bAppend = (WriteFlags & EWriteFlags::AppendToEnd) != 0;
  const bool bAllowRead = (WriteFlags & EWriteFlags::ShareForReading) != 0;
  std::unique_ptr<IOpenFile> File = Layer().OpenForWrite(Path, bAppend, bAllowRead);
  // A first failure may come from a missing parent folder, so the folders are made and the open is
  // tried once more.
  if (!File) {
    CreateFolder(FolderPart(OrEmpty(Path)).Text(), true);
    File = Layer().OpenForWrite(Path, bAppend, bAllowRead);
  }
  if (!File) {
    if ((WriteFlags & EWriteFlags::FailIsFatal) != 0) {
      const FUtf8TextBuffer Text(OrEmpty(Path));
      ReportFatalError(__FILE__, __LINE__, "Failed to create file: %s", Text.Get());
    }
    return nullptr;
  }
  // The file's position right after opening becomes the archive's start offset.
  const int64 Start = File->FilePosition();
  return std::make_unique<FFileWriterArchive>(std::move(File), Path, Start, WriteFlags,
                                              FFileWriterArchive::StandardBufferSize);
}

std::unique_ptr<IOpenFile> FFileManagerService::CreateNewFile(const TCHAR* Path) {
  std::unique_ptr<IOpenFile> File = Layer().CreateNewFile(Path);
  // Folders are made and the create is retried only when the failure is not an existing entry: new
  // folders cannot help there, and a retry would replace that error code.
  if (!File && !IsEntryExistsCode(GetLastErrorCode())) {
    CreateFolder(FolderPart(OrEmpty(Path)).Text(), true);
    File = Layer().CreateNewFile(Path);
  }
  return File;
}

bool FFileManagerService::FlushFolderToDisk(const TCHAR* Path) {
  return Layer().FlushFolderToDisk(Path);
}

bool FFileManagerService::IsFileReadOnly(const TCHAR* Path) {
  return Layer().IsFileReadOnly(Path);
}

bool FFileManagerService::RemoveFile(const TCHAR* Path, bool bMustExist, bool bEvenReadOnly,
                                     bool bQuiet) {
  // An absent file counts as removed unless bMustExist asks for it.
  if (!Layer().IsFilePresent(Path)) {
    return !bMustExist;
  }
  if (bEvenReadOnly) {
    Layer().SetFileReadOnly(Path, false);
  }
  return Layer().DeleteOneFile(Path);
}

ECopyOutcome FFileManagerService::DuplicateFile(const TCHAR* Destination, const TCHAR* Source,
                                                bool bReplace, bool bEvenIfReadOnly,
                                                bool bKeepAttributes, ICopyProgress* Progress,
                                                uint32 ReadFlags, uint32 WriteFlags) {
  // Opening the destination for writing would empty the source.
  if (IsSameFile(Destination, Source)) {
    return ECopyOutcome::Failed;
  }
  // Without bReplace, an existing destination stops the copy.
  if (!bReplace && Layer().IsFilePresent(Destination)) {
    return ECopyOutcome::Failed;
  }
  if (bEvenIfReadOnly) {
    Layer().SetFileReadOnly(Destination, false);
  }
  // With progress, archives do the copy and OpenWriteArchive makes missing parent folders on its
  // own; without progress, folders are made here before the layer's plain copy.
  if (Progress != nullptr) {
    const ECopyOutcome Outcome =
        CopyWithProgress(*this, Destination, Source, *Progress, ReadFlags, WriteFlags);
    if (Outcome != ECopyOutcome::Succeeded) {
      return Outcome;
    }
  } else {
    CreateFolder(FolderPart(OrEmpty(Destination)).Text(), true);
    if (!Layer().CopyOneFile(Destination, Source, (ReadFlags & EReadFlags::ShareForWriting) != 0,
                             (WriteFlags & EWriteFlags::ShareForReading) != 0)) {
      return ECopyOutcome::Failed;
    }
  }
  // Carries over only the read-only flag, set after the data is written.
  if (bKeepAttributes) {
    Layer().SetFileReadOnly(Destination, Layer().IsFileReadOnly(Source));
  }
  return ECopyOutcome::Succeeded;
}

bool FFileManagerService::RelocateFile(const TCHAR* Destination, const TCHAR* Source, bool bReplace,
                                       bool bEvenIfReadOnly, bool bKeepAttributes, bool bNoRetry) {
  // Parent folders come first so the moved file has somewhere to land.
  CreateFolder(FolderPart(OrEmpty(Destination)).Text(), true);
  // With bReplace, a failed delete is retried once after 0.5 s; with bNoRetry the failed delete is
  // not retried and the move is attempted anyway.
  if (bReplace && Layer().IsFilePresent(Destination) && !Layer().DeleteOneFile(Destination) &&
      !bNoRetry) {
    SleepSeconds(RetryWaitSeconds);
    if (!Layer().DeleteOneFile(Destination)) {
      return false;
    }
  }
  if (Layer().MoveOneFile(Destination, Source)) {
    return true;
  }
  // After the first failed move, up to 10 more tries 0.5 s apart, so 11 attempts in all.
  if (bNoRetry) {
    return false;
  }
  for (int32 Try = 0; Try < MoveRetries; ++Try) {
    SleepSeconds(RetryWaitSeconds);
    if (Layer().MoveOneFile(Destination, Source)) {
      return true;
    }
  }
  return false;
}

bool FFileManagerService::ReplaceFile(const TCHAR* Destination, const TCHAR* Source) {
  return Layer().ReplaceOneFile(Destination, Source);
}

bool FFileManagerService::PlaceFile(const TCHAR* Destination, const TCHAR* Source) {
  return Layer().MoveOneFile(Destination, Source);
}

bool FFileManagerService::IsFilePresent(const TCHAR* Path) {
  return Layer().IsFilePresent(Path);
}

bool FFileManagerService::FolderExists(const TCHAR* Path) {
  return Layer().FolderExists(Path);
}

bool FFileManagerService::CreateFolder(const TCHAR* Path, bool bWithParents) {
  return bWithParents ? Layer().CreateFolderTree(Path) : Layer().CreateOneFolder(Path);
}

bool FFileManagerService::RemoveFolder(const TCHAR* Path, bool bMustExist, bool bWithContents) {
  const bool bRemoved =
      bWithContents ? Layer().RemoveFolderTree(Path) : Layer().RemoveOneFolder(Path);
  // On success, or when bMustExist is set, the layer's result stands as is.
  if (bRemoved || bMustExist) {
    return bRemoved;
  }
  // Without bMustExist, a folder that is already gone counts as removed. The error code is saved
  // because FolderExists may overwrite it, and is put back when the folder remains.
  const int32 Code = GetLastErrorCode();
  if (FolderExists(Path)) {
    SetLastErrorCode(Code);
    return false;
  }
  return true;
}

FEntryInfo FFileManagerService::QueryEntryInfo(const TCHAR* Path) {
  return Layer().QueryEntryInfo(Path);
}

void FFileManagerService::ListFilesWithExtension(TArray<FWideString>& Result, const TCHAR* Folder,
                                                 const TCHAR* Extension) {
  // A null folder, or one that normalizes to empty, yields nothing.
  if (Folder == nullptr) {
    return;
  }
  FWideString Pattern(Folder);
  NormalizeFolderPath(Pattern);
  if (Pattern.IsEmpty()) {
    return;
  }
  Extension = OrEmpty(Extension);
  bool bHasStar = false;
  for (const TCHAR* Char = Extension; *Char != 0; ++Char) {
    bHasStar |= *Char == u'*';
  }
  Pattern += u"/";
  if (bHasStar) {
    Pattern += Extension;
  } else if (Extension[0] == 0) {
    Pattern += u"*.*";
  } else {
    Pattern += Extension[0] == u'.' ? u"*" : u"*.";
    Pattern += Extension;
  }
  ListEntries(Result, Pattern.Text(), true, false);
}

void FFileManagerService::ListEntries(TArray<FWideString>& Result, const TCHAR* Pattern,
                                      bool bFiles, bool bFolders) {
  FWideString Text(Pattern);
  UseForwardSlashes(Text);
  const FWideString Folder = FolderPart(Text);
  FWideString Wildcard = NamePart(Text);
  // "*" and "*.*" both mean every entry, so names without a dot match "*.*" too.
  if (CompareNoCase(Wildcard.Text(), u"*") == 0 || CompareNoCase(Wildcard.Text(), u"*.*") == 0) {
    Wildcard = FWideString(u"*");
  }
  // Only the folder part is listed; Result receives bare names, not paths, appended after whatever
  // it already holds.
  Layer().VisitFolder(Folder.Text(), [&](const TCHAR* Path, bool bIsFolder) {
    if (bIsFolder ? !bFolders : !bFiles) {
      return true;
    }
    FWideString Name = NamePart(Path);
    if (MatchesWildcard(Name.Text(), Wildcard.Text())) {
      Result.Add(std::move(Name));
    }
    return true;
  });
}

void FFileManagerService::ListEntriesRecursively(TArray<FWideString>& Result, const TCHAR* Start,
                                                 const TCHAR* Pattern, bool bFiles, bool bFolders,
                                                 bool bClearResult) {
  if (bClearResult) {
    Result.Empty();
  }
  // The start folder is marked entered so that a link back to it is not followed.
  FEnteredFolders Entered(Layer());
  Entered.Enter(OrEmpty(Start));
  ListEntriesBelow(*this, Entered, Result, FWideString(Start), OrEmpty(Pattern), bFiles, bFolders);
}

// From here on, most calls pass straight through to the current top layer.
bool FFileManagerService::VisitFolder(const TCHAR* Folder, FFolderVisitFunction Visit) {
  return Layer().VisitFolder(Folder, Visit);
}

bool FFileManagerService::VisitFolder(const TCHAR* Folder, IFolderVisitor& Visitor) {
  return Layer().VisitFolder(Folder, Visitor);
}

bool FFileManagerService::VisitFolderRecursively(const TCHAR* Folder, FFolderVisitFunction Visit) {
  return Layer().VisitFolderRecursively(Folder, Visit);
}

bool FFileManagerService::VisitFolderRecursively(const TCHAR* Folder, IFolderVisitor& Visitor) {
  return Layer().VisitFolderRecursively(Folder, Visitor);
}

bool FFileManagerService::VisitFolderWithInfo(const TCHAR* Folder, FFolderInfoVisitFunction Visit) {
  return Layer().VisitFolderWithInfo(Folder, Visit);
}

bool FFileManagerService::VisitFolderWithInfo(const TCHAR* Folder, IFolderInfoVisitor& Visitor) {
  return Layer().VisitFolderWithInfo(Folder, Visitor);
}

bool FFileManagerService::VisitFolderWithInfoRecursively(const TCHAR* Folder,
                                                         FFolderInfoVisitFunction Visit) {
  return Layer().VisitFolderWithInfoRecursively(Folder, Visit);
}

bool FFileManagerService::VisitFolderWithInfoRecursively(const TCHAR* Folder,
                                                         IFolderInfoVisitor& Visitor) {
  return Layer().VisitFolderWithInfoRecursively(Folder, Visitor);
}

std::unique_ptr<IOpenFolder> FFileManagerService::OpenFolder(const TCHAR* Path) {
  return Layer().OpenFolder(Path);
}

std::unique_ptr<IOpenFolder> FFileManagerService::OpenFolderAt(IOpenFolder& Folder,
                                                               const TArray<FWideString>& Names) {
  return Layer().OpenFolderAt(Folder, Names);
}

bool FFileManagerService::CreateFolderAt(IOpenFolder& Folder, const TCHAR* Name) {
  return Layer().CreateFolderAt(Folder, Name);
}

bool FFileManagerService::VisitFolderAt(IOpenFolder& Folder, FFolderEntryVisitFunction Visit) {
  return Layer().VisitFolderAt(Folder, Visit);
}

std::unique_ptr<FArchive> FFileManagerService::OpenReadArchiveAt(IOpenFolder& Folder,
                                                                 const TCHAR* Name,
                                                                 const TCHAR* Path) {
  std::unique_ptr<IOpenFile> File = Layer().OpenForReadAt(Folder, Name);
  if (!File) {
    return nullptr;
  }
  const int64 Size = File->FileLength();
  return std::make_unique<FFileReaderArchive>(std::move(File), Path, Size, ReadBufferSize);
}

std::unique_ptr<IOpenFile> FFileManagerService::CreateNewFileAt(IOpenFolder& Folder,
                                                                const TCHAR* Name) {
  return Layer().CreateNewFileAt(Folder, Name);
}

std::unique_ptr<IOpenFile> FFileManagerService::CreateUnnamedFileAt(IOpenFolder& Folder) {
  return Layer().CreateUnnamedFileAt(Folder);
}

bool FFileManagerService::PlaceFileAt(IOpenFolder& Folder, const TCHAR* Destination,
                                      const TCHAR* Source) {
  return Layer().PlaceFileAt(Folder, Destination, Source);
}

bool FFileManagerService::ReplaceFileAt(IOpenFolder& Folder, const TCHAR* Destination,
                                        const TCHAR* Source) {
  return Layer().ReplaceFileAt(Folder, Destination, Source);
}

bool FFileManagerService::RemoveFileAt(IOpenFolder& Folder, const TCHAR* Name) {
  // A name whose identity cannot be read counts as already gone, and true is returned without a
  // delete.
  FEntryIdentity Identity;
  return !Layer().QueryEntryIdentityAt(Folder, Name, Identity) ||
         Layer().DeleteFileAt(Folder, Name);
}

FEntryInfo FFileManagerService::QueryEntryInfoAt(IOpenFolder& Folder, const TCHAR* Name) {
  return Layer().QueryEntryInfoAt(Folder, Name);
}

bool FFileManagerService::QueryEntryIdentityAt(IOpenFolder& Folder, const TCHAR* Name,
                                               FEntryIdentity& Identity) {
  return Layer().QueryEntryIdentityAt(Folder, Name, Identity);
}

bool FFileManagerService::QueryFolderIdentity(IOpenFolder& Folder, FEntryIdentity& Identity) {
  return Layer().QueryFolderIdentity(Folder, Identity);
}

bool FFileManagerService::FlushOpenFolder(IOpenFolder& Folder) {
  return Layer().FlushOpenFolder(Folder);
}

FWideString FFileManagerService::ResolveFolderPath(IOpenFolder& Folder) {
  return Layer().ResolveFolderPath(Folder);
}

bool FFileManagerService::ResolveLinkAt(IOpenFolder& Folder, const TCHAR* Name, FWideString& Target,
                                        EEntryKind& Kind, FEntryIdentity& Identity) {
  return Layer().ResolveLinkAt(Folder, Name, Target, Kind, Identity);
}

double FFileManagerService::SecondsSinceModified(const TCHAR* Path) {
  // -1 marks a missing file.
  if (!Layer().IsFilePresent(Path)) {
    return -1.0;
  }
  // Ticks are converted at 1e-7 seconds each: 30,000,000 ticks give 3.0 s.
  const int64 Elapsed = FDateTicks::UtcNow().Ticks - GetModifiedTime(Path).Ticks;
  return static_cast<double>(Elapsed) * 1e-7;
}

FDateTicks FFileManagerService::GetModifiedTime(const TCHAR* Path) {
  return Layer().GetModifiedTime(Path);
}

void FFileManagerService::GetModifiedTimePair(const TCHAR* PathA, const TCHAR* PathB,
                                              FDateTicks& TimeA, FDateTicks& TimeB) {
  Layer().GetModifiedTimePair(PathA, PathB, TimeA, TimeB);
}

bool FFileManagerService::SetModifiedTime(const TCHAR* Path, FDateTicks Time) {
  // Returns true whenever the file is present; the outcome of the set itself is not checked.
  if (!Layer().IsFilePresent(Path)) {
    return false;
  }
  Layer().SetModifiedTime(Path, Time);
  return true;
}

FDateTicks FFileManagerService::GetAccessedTime(const TCHAR* Path) {
  return Layer().GetAccessedTime(Path);
}

// Walks up from the root folder: each round compares the start of Path, ignoring case, with
// Candidate, then trims Candidate back to its parent. With Candidate "/r/x/y" the tries are
// "/r/x/y", "/r/" and "/", then the empty text ends the loop. On the first match Path is made
// relative to the base folder; with no match it is returned unchanged.
FWideString FFileManagerService::MakeRelativeToBase(const TCHAR* Path) {
  FWideString Result(Path);
  FWideString Candidate = GetRootFolder();
  for (;;) {
    int32 LastSlash = Candidate.Length() - 1;
    while (LastSlash >= 0 && Candidate[LastSlash] != u'/') {
      --LastSlash;
    }
    // A candidate with no slash left ends the search.
    if (LastSlash < 0) {
      break;
    }
    if (CompareNoCaseN(Result.Text(), Candidate.Text(), Candidate.Length()) == 0) {
      MakeRelativePath(Result, GetBaseFolder());
      break;
    }
    int32 Previous = LastSlash - 1;
    while (Previous >= 0 && Candidate[Previous] != u'/') {
      --Previous;
    }
    Candidate = FWideString(Candidate.Text(), Previous + 1);
  }
  return Result;
}

FWideString FFileManagerService::AbsolutePathForReading(const TCHAR* Path) {
  return Layer().AbsolutePathForReading(Path);
}

FWideString FFileManagerService::AbsolutePathForWriting(const TCHAR* Path) {
  return Layer().AbsolutePathForWriting(Path);
}

int64 FFileManagerService::QueryFileSize(const TCHAR* Path) {
  return Layer().QueryFileSize(Path);
}

bool FFileManagerService::SendToFileServer(const TCHAR* Message, FFileServerReplyFunction Reply) {
  return Layer().SendToFileServer(Message, Reply);
}

FWideString FFileManagerService::GetPathAsStored(const TCHAR* Path) {
  return Layer().GetPathAsStored(Path);
}

IFileManagerService& GetFileManagerService() {
  // Built on the first call and shared by every caller after it.
  static FFileManagerService Service;
  return Service;
}
