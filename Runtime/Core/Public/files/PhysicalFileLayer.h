// FPhysicalFileLayer: the bottom file layer, "PhysicalFile", which talks to the operating system.
#pragma once

#include "files/FileLayer.h"

// No fields: any thread may call anything. A read-only file is one its owner may not write; the
// layer refuses to write or delete it, whatever the caller's own rights.
class FPhysicalFileLayer : public IPlatformFileLayer {
 public:
  using IPlatformFileLayer::VisitFolder;
  using IPlatformFileLayer::VisitFolderWithInfo;

  const TCHAR* GetLayerName() const override { return u"PhysicalFile"; }

  bool IsFilePresent(const TCHAR* Path) override;
  int64 QueryFileSize(const TCHAR* Path) override;
  bool DeleteOneFile(const TCHAR* Path) override;
  bool IsFileReadOnly(const TCHAR* Path) override;
  bool MoveOneFile(const TCHAR* Destination, const TCHAR* Source) override;
  bool ReplaceOneFile(const TCHAR* Destination, const TCHAR* Source) override;
  bool SetFileReadOnly(const TCHAR* Path, bool bReadOnly) override;
  FDateTicks GetModifiedTime(const TCHAR* Path) override;
  void SetModifiedTime(const TCHAR* Path, FDateTicks Time) override;
  FDateTicks GetAccessedTime(const TCHAR* Path) override;
  FWideString GetPathAsStored(const TCHAR* Path) override;
  std::unique_ptr<IOpenFile> OpenForRead(const TCHAR* Path, bool bAllowWrite) override;
  std::unique_ptr<IOpenFile> OpenForReadUnbuffered(const TCHAR* Path, bool bAllowWrite) override;
  std::unique_ptr<IOpenFile> OpenForWrite(const TCHAR* Path, bool bAppend,
                                          bool bAllowRead) override;
  std::unique_ptr<IOpenFile> CreateNewFile(const TCHAR* Path) override;
  bool FlushFolderToDisk(const TCHAR* Path) override;
  bool FolderExists(const TCHAR* Path) override;
  bool CreateOneFolder(const TCHAR* Path) override;
  bool RemoveOneFolder(const TCHAR* Path) override;
  FEntryInfo QueryEntryInfo(const TCHAR* Path) override;
  bool QueryEntryIdentity(const TCHAR* Path, FEntryIdentity& Identity) override;
  bool VisitFolder(const TCHAR* Folder, IFolderVisitor& Visitor) override;
  bool VisitFolderWithInfo(const TCHAR* Folder, IFolderInfoVisitor& Visitor) override;
  std::unique_ptr<IMappedFile> OpenMapped(const TCHAR* Path) override;
  std::unique_ptr<IOpenFolder> OpenFolder(const TCHAR* Path) override;
  std::unique_ptr<IOpenFolder> OpenFolderAt(IOpenFolder& Folder,
                                            const TArray<FWideString>& Names) override;
  bool CreateFolderAt(IOpenFolder& Folder, const TCHAR* Name) override;
  bool VisitFolderAt(IOpenFolder& Folder, FFolderEntryVisitFunction Visit) override;
  std::unique_ptr<IOpenFile> OpenForReadAt(IOpenFolder& Folder, const TCHAR* Name) override;
  std::unique_ptr<IOpenFile> CreateNewFileAt(IOpenFolder& Folder, const TCHAR* Name) override;
  std::unique_ptr<IOpenFile> CreateUnnamedFileAt(IOpenFolder& Folder) override;
  bool PlaceFileAt(IOpenFolder& Folder, const TCHAR* Destination, const TCHAR* Source) override;
  bool ReplaceFileAt(IOpenFolder& Folder, const TCHAR* Destination, const TCHAR* Source) override;
  bool DeleteFileAt(IOpenFolder& Folder, const TCHAR* Name) override;
  FEntryInfo QueryEntryInfoAt(IOpenFolder& Folder, const TCHAR* Name) override;
  bool QueryEntryIdentityAt(IOpenFolder& Folder, const TCHAR* Name,
                            FEntryIdentity& Identity) override;
  bool QueryFolderIdentity(IOpenFolder& Folder, FEntryIdentity& Identity) override;
  bool FlushOpenFolder(IOpenFolder& Folder) override;
  FWideString ResolveFolderPath(IOpenFolder& Folder) override;
  bool ResolveLinkAt(IOpenFolder& Folder, const TCHAR* Name, FWideString& Target, EEntryKind& Kind,
                     FEntryIdentity& Identity) override;

  // The text handed to the system for Path: full, runs of '/' squashed, and for a folder one
  // trailing '/' removed. On Windows '\\' separators, always after \\?\ (\\?\UNC\ for a share), so
  // that Win32 takes every name as it is: no trailing dot or space stripped, no device name
  // mapped; a "." at the end is dropped, and "\\?\" or "\\.\" given in Path is replaced.
  static FWideString MakeSystemPath(const TCHAR* Path, bool bFolder);
};
