// FFileManagerService: the file manager, a thin policy layer over the top file layer.
#pragma once

#include "files/FileManager.h"

// No fields and no locks: every operation fetches the top file layer and works through it.
class FFileManagerService : public IFileManagerService {
 public:
  // The body is empty because the service keeps no state, so calling it or not changes nothing.
  void PrepareService() override {}
  void SetIsolationEnabled(bool bEnabled) override;
  bool IsIsolationEnabled() override;
  // Overrides repeat no default arguments, and C++ takes defaults from the static type. Through
  // IFileManagerService, ReadFlags is 0 when left out. A call made on an FFileManagerService
  // directly must pass every argument, here and in each method below that has defaults in the
  // interface.
  std::unique_ptr<FArchive> OpenReadArchive(const TCHAR* Path, uint32 ReadFlags) override;
  // The file manager's writers buffer with FFileWriterArchive::StandardBufferSize, 4096 bytes. A
  // 100-byte write reaches the file only at the next flush, seek, size query or close. A 5000-byte
  // write goes straight to the file after whatever is already buffered.
  std::unique_ptr<FArchive> OpenWriteArchive(const TCHAR* Path, uint32 WriteFlags) override;
  // OpenWriteArchive empties an existing file, but a second call here for the same Path fails. The
  // caller therefore learns that the file was already created.
  std::unique_ptr<IOpenFile> CreateNewFile(const TCHAR* Path) override;
  bool FlushFolderToDisk(const TCHAR* Path) override;
  bool IsFileReadOnly(const TCHAR* Path) override;
  // A file held open by a writer archive cannot be removed, so destroy that archive first.
  // Destroying it writes out its buffer and closes the file.
  bool RemoveFile(const TCHAR* Path, bool bMustExist, bool bEvenReadOnly, bool bQuiet) override;
  ECopyOutcome DuplicateFile(const TCHAR* Destination, const TCHAR* Source, bool bReplace,
                             bool bEvenIfReadOnly, bool bKeepAttributes, ICopyProgress* Progress,
                             uint32 ReadFlags, uint32 WriteFlags) override;
  // Unless bNoRetry is set, a move that keeps failing makes 11 attempts in all. It blocks the
  // caller for about 5 seconds (10 waits of 0.5 seconds) before returning false.
  bool RelocateFile(const TCHAR* Destination, const TCHAR* Source, bool bReplace,
                    bool bEvenIfReadOnly, bool bKeepAttributes, bool bNoRetry) override;
  bool ReplaceFile(const TCHAR* Destination, const TCHAR* Source) override;
  // Neither ReplaceFile nor PlaceFile creates folders, unlike RelocateFile, so call CreateFolder
  // with bWithParents first when Destination's folder may be missing. PlaceFile fails and leaves
  // alone any entry already at Destination, while ReplaceFile puts Source in its place.
  bool PlaceFile(const TCHAR* Destination, const TCHAR* Source) override;
  bool IsFilePresent(const TCHAR* Path) override;
  bool FolderExists(const TCHAR* Path) override;
  bool CreateFolder(const TCHAR* Path, bool bWithParents) override;
  bool RemoveFolder(const TCHAR* Path, bool bMustExist, bool bWithContents) override;
  FEntryInfo QueryEntryInfo(const TCHAR* Path) override;
  void ListFilesWithExtension(TArray<FWideString>& Result, const TCHAR* Folder,
                              const TCHAR* Extension) override;
  void ListEntries(TArray<FWideString>& Result, const TCHAR* Pattern, bool bFiles,
                   bool bFolders) override;
  void ListEntriesRecursively(TArray<FWideString>& Result, const TCHAR* Start, const TCHAR* Pattern,
                              bool bFiles, bool bFolders, bool bClearResult) override;
  bool VisitFolder(const TCHAR* Folder, FFolderVisitFunction Visit) override;
  bool VisitFolder(const TCHAR* Folder, IFolderVisitor& Visitor) override;
  bool VisitFolderRecursively(const TCHAR* Folder, FFolderVisitFunction Visit) override;
  bool VisitFolderRecursively(const TCHAR* Folder, IFolderVisitor& Visitor) override;
  bool VisitFolderWithInfo(const TCHAR* Folder, FFolderInfoVisitFunction Visit) override;
  bool VisitFolderWithInfo(const TCHAR* Folder, IFolderInfoVisitor& Visitor) override;
  bool VisitFolderWithInfoRecursively(const TCHAR* Folder, FFolderInfoVisitFunction Visit) override;
  bool VisitFolderWithInfoRecursively(const TCHAR* Folder, IFolderInfoVisitor& Visitor) override;
  // The At methods below take the open folder by reference and never own it. It must stay alive
  // until each of those calls returns.
  std::unique_ptr<IOpenFolder> OpenFolder(const TCHAR* Path) override;
  std::unique_ptr<IOpenFolder> OpenFolderAt(IOpenFolder& Folder,
                                            const TArray<FWideString>& Names) override;
  bool CreateFolderAt(IOpenFolder& Folder, const TCHAR* Name) override;
  bool VisitFolderAt(IOpenFolder& Folder, FFolderEntryVisitFunction Visit) override;
  std::unique_ptr<FArchive> OpenReadArchiveAt(IOpenFolder& Folder, const TCHAR* Name,
                                              const TCHAR* Path) override;
  std::unique_ptr<IOpenFile> CreateNewFileAt(IOpenFolder& Folder, const TCHAR* Name) override;
  // A file made here has no name until IOpenFile::LinkInto gives it one. When that name is taken,
  // LinkInto fails and IsEntryExistsCode holds for GetLastErrorCode, so the caller can try another
  // name without replacing anything.
  std::unique_ptr<IOpenFile> CreateUnnamedFileAt(IOpenFolder& Folder) override;
  bool PlaceFileAt(IOpenFolder& Folder, const TCHAR* Destination, const TCHAR* Source) override;
  bool ReplaceFileAt(IOpenFolder& Folder, const TCHAR* Destination, const TCHAR* Source) override;
  bool RemoveFileAt(IOpenFolder& Folder, const TCHAR* Name) override;
  FEntryInfo QueryEntryInfoAt(IOpenFolder& Folder, const TCHAR* Name) override;
  bool QueryEntryIdentityAt(IOpenFolder& Folder, const TCHAR* Name,
                            FEntryIdentity& Identity) override;
  bool QueryFolderIdentity(IOpenFolder& Folder, FEntryIdentity& Identity) override;
  bool FlushOpenFolder(IOpenFolder& Folder) override;
  FWideString ResolveFolderPath(IOpenFolder& Folder) override;
  bool ResolveLinkAt(IOpenFolder& Folder, const TCHAR* Name, FWideString& Target, EEntryKind& Kind,
                     FEntryIdentity& Identity) override;
  double SecondsSinceModified(const TCHAR* Path) override;
  FDateTicks GetModifiedTime(const TCHAR* Path) override;
  void GetModifiedTimePair(const TCHAR* PathA, const TCHAR* PathB, FDateTicks& TimeA,
                           FDateTicks& TimeB) override;
  bool SetModifiedTime(const TCHAR* Path, FDateTicks Time) override;
  FDateTicks GetAccessedTime(const TCHAR* Path) override;
  FWideString MakeRelativeToBase(const TCHAR* Path) override;
  FWideString AbsolutePathForReading(const TCHAR* Path) override;
  FWideString AbsolutePathForWriting(const TCHAR* Path) override;
  int64 QueryFileSize(const TCHAR* Path) override;
  bool SendToFileServer(const TCHAR* Message, FFileServerReplyFunction Reply) override;
  FWideString GetPathAsStored(const TCHAR* Path) override;
};
