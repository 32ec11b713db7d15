// IPlatformFileLayer: one layer of the chain through which every file operation by path passes,
// and the top of that chain.
#pragma once

#include <memory>

#include "CoreTypes.h"
#include "containers/Array.h"
#include "containers/FunctionRef.h"
#include "files/AsyncReadFile.h"
#include "files/DateTicks.h"
#include "files/EntryInfo.h"
#include "files/FolderVisitor.h"
#include "files/MappedFile.h"
#include "files/OpenFile.h"
#include "files/OpenFolder.h"
#include "strings/WideString.h"

// Paths are zero-terminated text with either separator; null counts as empty, and a relative path
// is taken below the base folder. Failures give false, null, -1 or the unknown time and leave the
// system's last error code as the failing call set it (see LastErrorCode.h); nothing is printed.

// Who a file system entry is, so that walks can tell a folder they have entered already.
struct FEntryIdentity {
  uint64 Device = 0;
  uint64 Node = 0;
  // The entry itself is a symbolic link; Device and Node describe what it points to.
  bool bIsLink = false;
};

// Map keys of entry identities: equal when device and node are.
struct FEntryIdentityKeyFuncs {
  static uint32 GetHash(const FEntryIdentity& Key) {
    const uint64 Mixed = Key.Node * 0x9E3779B97F4A7C15ull ^ Key.Device;
    return static_cast<uint32>(Mixed ^ (Mixed >> 32));
  }
  static bool Matches(const FEntryIdentity& A, const FEntryIdentity& B) {
    return A.Device == B.Device && A.Node == B.Node;
  }
};

using FFileServerReplyFunction = TFunctionRef<void(const TCHAR* Reply)>;

// The operations marked generic are built only from the layer's other operations; a layer that
// wraps another inherits them and so routes their work through its own operations.
class IPlatformFileLayer {
 public:
  virtual ~IPlatformFileLayer() = default;

  virtual void SetIsolationEnabled(bool bEnabled) {}
  virtual bool IsIsolationEnabled() const { return false; }
  virtual bool WantsToBeUsed(IPlatformFileLayer* Inner, const TCHAR* CommandLine) { return true; }
  virtual bool SetUpLayer(IPlatformFileLayer* Inner, const TCHAR* CommandLine) { return true; }
  virtual void NotifyChainBuilt() {}
  virtual void NotifyStartUpDone() {}
  virtual void NotifyShutDown() {}
  // Hand their argument to the lower layer, when there is one.
  virtual void PassListDown(const TArray<FWideString>& List);
  virtual void PassFlagDown(bool bFlag);
  virtual void Update() {}
  virtual IPlatformFileLayer* GetLowerLayer() { return nullptr; }
  virtual void SetLowerLayer(IPlatformFileLayer* Layer) {}
  virtual const TCHAR* GetLayerName() const = 0;

  // A file, not a folder.
  virtual bool IsFilePresent(const TCHAR* Path) = 0;
  // -1 for a folder or a missing entry.
  virtual int64 QueryFileSize(const TCHAR* Path) = 0;
  // Refuses read-only files and files this process holds open for writing.
  virtual bool DeleteOneFile(const TCHAR* Path) = 0;
  virtual bool IsFileReadOnly(const TCHAR* Path) = 0;
  // Fails when Destination exists; never replaces it.
  virtual bool MoveOneFile(const TCHAR* Destination, const TCHAR* Source) = 0;
  // Puts Source in Destination's place in one atomic step, replacing a file there, so that a
  // reader of Destination finds the old file or the new one and never a mix. Refuses a Destination
  // that is a folder, a FIFO, a device, a read-only file or a file this process holds open for
  // writing. Windows refuses as well a Destination that is open at all, for reading too, so a
  // caller closes its own reader of Destination first; elsewhere its readers go on reading the
  // file they opened.
  virtual bool ReplaceOneFile(const TCHAR* Destination, const TCHAR* Source) = 0;
  virtual bool SetFileReadOnly(const TCHAR* Path, bool bReadOnly) = 0;
  // UTC, to the second.
  virtual FDateTicks GetModifiedTime(const TCHAR* Path) = 0;
  // Sets only the modification time; an entry that cannot be changed is left alone.
  virtual void SetModifiedTime(const TCHAR* Path, FDateTicks Time) = 0;
  virtual FDateTicks GetAccessedTime(const TCHAR* Path) = 0;
  // The path as the file system resolves it, with '/' separators; the full path when unknown.
  virtual FWideString GetPathAsStored(const TCHAR* Path) = 0;
  // Refuses what is not a regular file (a folder, a FIFO, a device), without waiting on a FIFO.
  virtual std::unique_ptr<IOpenFile> OpenForRead(const TCHAR* Path, bool bAllowWrite = false) = 0;
  virtual std::unique_ptr<IOpenFile> OpenForReadUnbuffered(const TCHAR* Path,
                                                           bool bAllowWrite = false) = 0;
  // Creates the file or, without bAppend, empties it; with bAppend the position starts at the end.
  // Refuses a read-only file.
  virtual std::unique_ptr<IOpenFile> OpenForWrite(const TCHAR* Path, bool bAppend = false,
                                                  bool bAllowRead = false) = 0;
  // Creates Path as a new file, open for writing and readable and writable by its owner only.
  // Refuses any entry already at Path, a link included, without following it; the last error code
  // then tells that the entry exists (see IsEntryExistsCode).
  virtual std::unique_ptr<IOpenFile> CreateNewFile(const TCHAR* Path) = 0;
  // Puts the folder's own record (which names it holds) on disk; may block.
  virtual bool FlushFolderToDisk(const TCHAR* Path) = 0;
  // The empty path is a folder (the base folder); a file is not.
  virtual bool FolderExists(const TCHAR* Path) = 0;
  // True also when the name exists already, as a folder or a file.
  virtual bool CreateOneFolder(const TCHAR* Path) = 0;
  // True when the folder is gone afterwards.
  virtual bool RemoveOneFolder(const TCHAR* Path) = 0;
  virtual FEntryInfo QueryEntryInfo(const TCHAR* Path) = 0;
  // Identity of what Path names, following links; false when it cannot be reached.
  virtual bool QueryEntryIdentity(const TCHAR* Path, FEntryIdentity& Identity) = 0;

  // Names in an open folder. A Name is one name, never a path, and no link is followed at it
  // unless said otherwise. Open folders work below any depth: no whole path is ever formed.
  //
  // The folder at Path, links on the way followed: where a walk starts, as its caller chose.
  virtual std::unique_ptr<IOpenFolder> OpenFolder(const TCHAR* Path) = 0;
  // The folder reached from Folder through Names, in order, none of which may be a link; an
  // empty list opens Folder again. Null when one is missing, not a folder or a link (the last
  // error code then tells that, see IsLinkCode).
  virtual std::unique_ptr<IOpenFolder> OpenFolderAt(IOpenFolder& Folder,
                                                    const TArray<FWideString>& Names) = 0;
  // Makes the folder Name in Folder; true also when the name exists already, as anything, which
  // OpenFolderAt then tells apart.
  virtual bool CreateFolderAt(IOpenFolder& Folder, const TCHAR* Name) = 0;
  // Calls Visit for each name of Folder but "." and "..", with what it is, in the system's order;
  // stops when Visit returns false. False when the folder cannot be listed or Visit stopped.
  virtual bool VisitFolderAt(IOpenFolder& Folder, FFolderEntryVisitFunction Visit) = 0;
  // As OpenForRead; a link is refused.
  virtual std::unique_ptr<IOpenFile> OpenForReadAt(IOpenFolder& Folder, const TCHAR* Name) = 0;
  // As CreateNewFile.
  virtual std::unique_ptr<IOpenFile> CreateNewFileAt(IOpenFolder& Folder, const TCHAR* Name) = 0;
  // A new file in Folder without a name, open for writing, readable and writable by its owner
  // only: nothing is left of it should the process end before it is given one (LinkInto). Null
  // where the system, or the folder's file system, cannot make one.
  virtual std::unique_ptr<IOpenFile> CreateUnnamedFileAt(IOpenFolder& Folder) = 0;
  // As MoveOneFile and ReplaceOneFile, both names in Folder.
  virtual bool PlaceFileAt(IOpenFolder& Folder, const TCHAR* Destination, const TCHAR* Source) = 0;
  virtual bool ReplaceFileAt(IOpenFolder& Folder, const TCHAR* Destination,
                             const TCHAR* Source) = 0;
  // As DeleteOneFile; a link goes itself.
  virtual bool DeleteFileAt(IOpenFolder& Folder, const TCHAR* Name) = 0;
  // As QueryEntryInfo: a link is told (bIsLink), what it points to described where the system
  // follows links.
  virtual FEntryInfo QueryEntryInfoAt(IOpenFolder& Folder, const TCHAR* Name) = 0;
  // Who Name is, a link not followed.
  virtual bool QueryEntryIdentityAt(IOpenFolder& Folder, const TCHAR* Name,
                                    FEntryIdentity& Identity) = 0;
  // Who the open folder itself is.
  virtual bool QueryFolderIdentity(IOpenFolder& Folder, FEntryIdentity& Identity) = 0;
  // As FlushFolderToDisk.
  virtual bool FlushOpenFolder(IOpenFolder& Folder) = 0;
  // The folder's full path as the system resolves it now, links resolved, '/' separators; empty
  // when the system cannot tell.
  virtual FWideString ResolveFolderPath(IOpenFolder& Folder) = 0;
  // Follows the link Name in Folder to its end: the full path of what it leads to, as
  // ResolveFolderPath gives paths, with what and who that is. False when it leads nowhere
  // (missing, a loop, no permission) or the system cannot tell.
  virtual bool ResolveLinkAt(IOpenFolder& Folder, const TCHAR* Name, FWideString& Target,
                             EEntryKind& Kind, FEntryIdentity& Identity) = 0;

  // Calls Visit for each entry of Folder except "." and "..", with Folder joined to the entry's
  // name, in the system's order; stops when Visit returns false. False when Folder cannot be
  // listed or a Visit returned false.
  virtual bool VisitFolder(const TCHAR* Folder, FFolderVisitFunction Visit);  // generic
  virtual bool VisitFolder(const TCHAR* Folder, IFolderVisitor& Visitor) = 0;
  virtual bool VisitFolderWithInfo(const TCHAR* Folder, FFolderInfoVisitFunction Visit);  // generic
  virtual bool VisitFolderWithInfo(const TCHAR* Folder, IFolderInfoVisitor& Visitor) = 0;

  // Generic; null when the file cannot be opened.
  virtual std::unique_ptr<IAsyncReadFile> OpenForAsyncRead(const TCHAR* Path);
  virtual void SetAsyncMinimumPriority(int32 Priority) {}
  // Null for an empty or missing file.
  virtual std::unique_ptr<IMappedFile> OpenMapped(const TCHAR* Path) = 0;

  // Generic operations.
  virtual void GetModifiedTimePair(const TCHAR* PathA, const TCHAR* PathB, FDateTicks& TimeA,
                                   FDateTicks& TimeB);
  virtual FDateTicks GetModifiedTimeLocal(const TCHAR* Path);
  // Breadth first, one folder level per round; a folder is entered when Visit returned true for
  // it and it was not entered before in this walk (links may lead back up). With a visitor that
  // may run concurrently, the folders of one level are listed on several threads. A folder that
  // cannot be listed ends the walk with false, unless the visitor lets it go on
  // (GoesOnAfterUnlistedFolder).
  virtual bool VisitFolderRecursively(const TCHAR* Folder, FFolderVisitFunction Visit);
  virtual bool VisitFolderRecursively(const TCHAR* Folder, IFolderVisitor& Visitor);
  // Depth first, on the calling thread, with the same rule for entering folders.
  virtual bool VisitFolderWithInfoRecursively(const TCHAR* Folder, FFolderInfoVisitFunction Visit);
  virtual bool VisitFolderWithInfoRecursively(const TCHAR* Folder, IFolderInfoVisitor& Visitor);
  // Appends the paths of the files of Folder whose path ends with Extension exactly (any file when
  // Extension is empty). The recursive form finds them in no set order.
  virtual void ListFilesWithExtension(TArray<FWideString>& Found, const TCHAR* Folder,
                                      const TCHAR* Extension);
  virtual void ListFilesWithExtensionRecursively(TArray<FWideString>& Found, const TCHAR* Folder,
                                                 const TCHAR* Extension);
  // Removes everything below Folder, then Folder. Links are removed, never followed. True when
  // Folder is gone; otherwise the first failure's error code is the last error code.
  virtual bool RemoveFolderTree(const TCHAR* Folder);
  // Creates Folder and its missing parents; true when it exists afterwards.
  virtual bool CreateFolderTree(const TCHAR* Folder);
  // False when either file cannot be opened or any read or write fails.
  virtual bool CopyOneFile(const TCHAR* Destination, const TCHAR* Source,
                           bool bAllowWriteWhileReading = false,
                           bool bAllowReadWhileWriting = false);
  // Copies the tree below Source into Destination, which is created (one level) when missing.
  virtual bool CopyFolderTree(const TCHAR* Destination, const TCHAR* Source, bool bOverwriteAll);
  virtual FWideString AbsolutePathForReading(const TCHAR* Path);
  virtual FWideString AbsolutePathForWriting(const TCHAR* Path);

  virtual bool SendToFileServer(const TCHAR* Message, FFileServerReplyFunction Reply) {
    return false;
  }
  virtual bool CreatesPublicFiles() const { return false; }
  virtual void SetCreatesPublicFiles(bool bPublic) {}
};

// The top of the chain; the first call makes the physical layer the top. Never null.
IPlatformFileLayer& GetTopFileLayer();

// Puts Layer at the top of the chain; null puts the physical layer back. The program installs no
// layer; tests install ones that count or fail operations.
void SetTopFileLayer(IPlatformFileLayer* Layer);
