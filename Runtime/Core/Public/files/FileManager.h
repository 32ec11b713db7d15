// IFileManagerService: the one way the program reaches files and folders by path, and the flags,
// outcomes and progress receiver of its operations.
#pragma once

#include <memory>

#include "CoreTypes.h"
#include "archives/Archive.h"
#include "containers/Array.h"
#include "files/DateTicks.h"
#include "files/EntryInfo.h"
#include "files/FileLayer.h"
#include "files/FolderVisitor.h"
#include "strings/WideString.h"

// Paths take either separator; relative paths are below the base folder, not the working folder.
// Every operation goes to the top file layer, fetched on each call; boolean results are true on
// success and leave the system's last error code as the failing call set it. Any thread may call.

// Bits for OpenReadArchive; others are ignored.
namespace EReadFlags {
enum Type : uint32 {
  None = 0,
  // A file that cannot be opened ends the process with "Failed to read file: <path>".
  FailIsFatal = 1,
  // Others may write the file while it is open.
  ShareForWriting = 4,
};
}

// Bits for OpenWriteArchive; others are ignored. An existing file is emptied unless AppendToEnd is
// set.
namespace EWriteFlags {
enum Type : uint32 {
  None = 0,
  // A file that cannot be created ends the process with "Failed to create file: <path>".
  FailIsFatal = 1,
  // Says what happens anyway: an existing file is replaced. Nothing reads this bit.
  ReplaceExisting = 2,
  ClearReadOnly = 4,
  AppendToEnd = 8,
  // The file is open for reading too, and others may read it.
  ShareForReading = 16,
};
}

enum class ECopyOutcome : int32 {
  Succeeded = 0,
  Failed = 1,
  Cancelled = 2,
};

// Told how far a copy has come; returns false to cancel it.
class ICopyProgress {
 public:
  virtual ~ICopyProgress() = default;
  // Fraction is from 0 to 1.
  virtual bool ReportProgress(float Fraction) = 0;
};

class IFileManagerService {
 public:
  virtual ~IFileManagerService() = default;

  virtual void PrepareService() = 0;
  virtual void SetIsolationEnabled(bool bEnabled) = 0;
  virtual bool IsIsolationEnabled() = 0;

  // The caller owns the archive; destroying it closes the file. Null when the file cannot be
  // opened (printing nothing unless FailIsFatal is set).
  virtual std::unique_ptr<FArchive> OpenReadArchive(const TCHAR* Path, uint32 ReadFlags = 0) = 0;
  // Creates missing parent folders when the first attempt fails, then tries once more. A read-only
  // file is refused unless ClearReadOnly is set.
  virtual std::unique_ptr<FArchive> OpenWriteArchive(const TCHAR* Path, uint32 WriteFlags = 0) = 0;

  // Creates Path as a new file open for writing, readable and writable by its owner only (see
  // CreateNewFile in FileLayer.h): an entry already at Path, a link included, is refused and never
  // opened. When the first attempt fails for another reason, creates the missing parent folders
  // and tries once more.
  virtual std::unique_ptr<IOpenFile> CreateNewFile(const TCHAR* Path) = 0;
  // Puts the record of which names the folder holds on disk, so that a file just renamed into it
  // survives a crash; may block.
  virtual bool FlushFolderToDisk(const TCHAR* Path) = 0;

  virtual bool IsFileReadOnly(const TCHAR* Path) = 0;
  // Removing a missing file succeeds unless bMustExist; a file held open by a writer archive
  // cannot be removed. bQuiet has no effect.
  virtual bool RemoveFile(const TCHAR* Path, bool bMustExist = false, bool bEvenReadOnly = false,
                          bool bQuiet = false) = 0;
  // Copies Source to Destination, creating Destination's folders. A Destination that is Source
  // itself (by path, letter case ignored, or by identity) gives Failed and is left alone. With a
  // progress receiver the copy goes through archives and reports as it goes.
  virtual ECopyOutcome DuplicateFile(const TCHAR* Destination, const TCHAR* Source,
                                     bool bReplace = true, bool bEvenIfReadOnly = false,
                                     bool bKeepAttributes = false,
                                     ICopyProgress* Progress = nullptr, uint32 ReadFlags = 0,
                                     uint32 WriteFlags = 0) = 0;
  // Moves Source to Destination, creating Destination's folders. Unless bNoRetry, a move that
  // fails is tried 10 more times, 0.5 seconds apart (blocking the caller). bEvenIfReadOnly and
  // bKeepAttributes have no effect.
  virtual bool RelocateFile(const TCHAR* Destination, const TCHAR* Source, bool bReplace = true,
                            bool bEvenIfReadOnly = false, bool bKeepAttributes = false,
                            bool bNoRetry = false) = 0;
  // Puts Source in Destination's place in one atomic step, replacing a file there; no folders are
  // created and nothing is retried. The layer's refusals apply (see ReplaceOneFile).
  virtual bool ReplaceFile(const TCHAR* Destination, const TCHAR* Source) = 0;
  // Puts Source at Destination in one atomic step only when no entry is there, a link included;
  // never replaces. No folders are created and nothing is retried (see MoveOneFile).
  virtual bool PlaceFile(const TCHAR* Destination, const TCHAR* Source) = 0;
  virtual bool IsFilePresent(const TCHAR* Path) = 0;
  // "" is a folder; a file is not.
  virtual bool FolderExists(const TCHAR* Path) = 0;
  // A folder that exists already counts as created.
  virtual bool CreateFolder(const TCHAR* Path, bool bWithParents = false) = 0;
  // Without bMustExist, a folder that is gone afterwards counts as removed.
  virtual bool RemoveFolder(const TCHAR* Path, bool bMustExist = false,
                            bool bWithContents = false) = 0;
  virtual FEntryInfo QueryEntryInfo(const TCHAR* Path) = 0;

  // Appends the bare names of the files of Folder with Extension ("txt", ".txt" and "*.txt" are
  // alike; null or empty means every file).
  virtual void ListFilesWithExtension(TArray<FWideString>& Result, const TCHAR* Folder,
                                      const TCHAR* Extension) = 0;
  // Pattern is a folder and a wildcard ('*' any run, '?' one character or none, letter case
  // ignored). Appends the bare names that match, in the system's order; Result is not emptied.
  virtual void ListEntries(TArray<FWideString>& Result, const TCHAR* Pattern, bool bFiles,
                           bool bFolders) = 0;
  // Appends Start joined with every match of Pattern at any depth below Start, depth first.
  virtual void ListEntriesRecursively(TArray<FWideString>& Result, const TCHAR* Start,
                                      const TCHAR* Pattern, bool bFiles, bool bFolders,
                                      bool bClearResult = true) = 0;

  // The walks of the top file layer (see FileLayer.h).
  virtual bool VisitFolder(const TCHAR* Folder, FFolderVisitFunction Visit) = 0;
  virtual bool VisitFolder(const TCHAR* Folder, IFolderVisitor& Visitor) = 0;
  virtual bool VisitFolderRecursively(const TCHAR* Folder, FFolderVisitFunction Visit) = 0;
  virtual bool VisitFolderRecursively(const TCHAR* Folder, IFolderVisitor& Visitor) = 0;
  virtual bool VisitFolderWithInfo(const TCHAR* Folder, FFolderInfoVisitFunction Visit) = 0;
  virtual bool VisitFolderWithInfo(const TCHAR* Folder, IFolderInfoVisitor& Visitor) = 0;
  virtual bool VisitFolderWithInfoRecursively(const TCHAR* Folder,
                                              FFolderInfoVisitFunction Visit) = 0;
  virtual bool VisitFolderWithInfoRecursively(const TCHAR* Folder, IFolderInfoVisitor& Visitor) = 0;

  // Names in an open folder: the operations of the top file layer (see FileLayer.h), which find
  // names in the folder itself and follow no link there, at any depth.
  virtual std::unique_ptr<IOpenFolder> OpenFolder(const TCHAR* Path) = 0;
  virtual std::unique_ptr<IOpenFolder> OpenFolderAt(IOpenFolder& Folder,
                                                    const TArray<FWideString>& Names) = 0;
  virtual bool CreateFolderAt(IOpenFolder& Folder, const TCHAR* Name) = 0;
  virtual bool VisitFolderAt(IOpenFolder& Folder, FFolderEntryVisitFunction Visit) = 0;
  // As OpenReadArchive for the file Name in Folder (a link is refused); Path is the archive's
  // name for messages.
  virtual std::unique_ptr<FArchive> OpenReadArchiveAt(IOpenFolder& Folder, const TCHAR* Name,
                                                      const TCHAR* Path) = 0;
  virtual std::unique_ptr<IOpenFile> CreateNewFileAt(IOpenFolder& Folder, const TCHAR* Name) = 0;
  virtual std::unique_ptr<IOpenFile> CreateUnnamedFileAt(IOpenFolder& Folder) = 0;
  virtual bool PlaceFileAt(IOpenFolder& Folder, const TCHAR* Destination, const TCHAR* Source) = 0;
  virtual bool ReplaceFileAt(IOpenFolder& Folder, const TCHAR* Destination,
                             const TCHAR* Source) = 0;
  // A missing file counts as removed.
  virtual bool RemoveFileAt(IOpenFolder& Folder, const TCHAR* Name) = 0;
  virtual FEntryInfo QueryEntryInfoAt(IOpenFolder& Folder, const TCHAR* Name) = 0;
  virtual bool QueryEntryIdentityAt(IOpenFolder& Folder, const TCHAR* Name,
                                    FEntryIdentity& Identity) = 0;
  virtual bool QueryFolderIdentity(IOpenFolder& Folder, FEntryIdentity& Identity) = 0;
  virtual bool FlushOpenFolder(IOpenFolder& Folder) = 0;
  virtual FWideString ResolveFolderPath(IOpenFolder& Folder) = 0;
  virtual bool ResolveLinkAt(IOpenFolder& Folder, const TCHAR* Name, FWideString& Target,
                             EEntryKind& Kind, FEntryIdentity& Identity) = 0;

  // -1.0 when Path names no file.
  virtual double SecondsSinceModified(const TCHAR* Path) = 0;
  virtual FDateTicks GetModifiedTime(const TCHAR* Path) = 0;
  virtual void GetModifiedTimePair(const TCHAR* PathA, const TCHAR* PathB, FDateTicks& TimeA,
                                   FDateTicks& TimeB) = 0;
  // False when Path names no file.
  virtual bool SetModifiedTime(const TCHAR* Path, FDateTicks Time) = 0;
  virtual FDateTicks GetAccessedTime(const TCHAR* Path) = 0;
  // Path relative to the base folder when it lies below the root folder or one of its parents;
  // otherwise Path unchanged.
  virtual FWideString MakeRelativeToBase(const TCHAR* Path) = 0;
  virtual FWideString AbsolutePathForReading(const TCHAR* Path) = 0;
  virtual FWideString AbsolutePathForWriting(const TCHAR* Path) = 0;
  virtual int64 QueryFileSize(const TCHAR* Path) = 0;
  virtual bool SendToFileServer(const TCHAR* Message, FFileServerReplyFunction Reply) = 0;
  virtual FWideString GetPathAsStored(const TCHAR* Path) = 0;
};

// The process-wide service, made on first use by whichever thread comes first.
IFileManagerService& GetFileManagerService();
