// Forwarding bases for test file layers: every operation passes to the layer or file below, so a
// layer built on them shows only what it changes.
#pragma once

#include <memory>

#include "files/FileLayer.h"

// Passes every call to Inner, which it owns.
class FForwardingOpenFile : public IOpenFile {
 public:
  // Takes sole ownership of the inner file, which is destroyed with this wrapper; each call below
  // dereferences Inner without a check, so Inner must be non-null.
  explicit FForwardingOpenFile(std::unique_ptr<IOpenFile> InInner) : Inner(std::move(InInner)) {}

  int64 FilePosition() override { return Inner->FilePosition(); }
  // Inner is private, so a derived file such as FFaultyOpenFile reaches the real file only by
  // calling these base versions by qualified name after its own counting.
  bool SetPosition(int64 Offset) override { return Inner->SetPosition(Offset); }
  bool SetPositionFromEnd(int64 Offset) override { return Inner->SetPositionFromEnd(Offset); }
  bool ReadBytes(uint8* Destination, int64 Count) override {
    return Inner->ReadBytes(Destination, Count);
  }
  bool WriteBytes(const uint8* Source, int64 Count) override {
    return Inner->WriteBytes(Source, Count);
  }
  // bFull is passed through unchanged; this base counts nothing, and counting flushes is left to
  // overrides such as FFaultyOpenFile::FlushToDisk.
  bool FlushToDisk(bool bFull) override { return Inner->FlushToDisk(bFull); }
  bool CutToLength(int64 Length) override { return Inner->CutToLength(Length); }
  int64 FileLength() override { return Inner->FileLength(); }
  bool SetAccessLike(const FEntryInfo& Replaced) override { return Inner->SetAccessLike(Replaced); }
  bool LinkInto(IOpenFolder& Folder, const TCHAR* Name) override {
    return Inner->LinkInto(Folder, Name);
  }
  bool SetDeleteOnClose(bool bDelete) override { return Inner->SetDeleteOnClose(bDelete); }

 private:
  // The only state of a forwarding file; no position or buffer is kept here, so FilePosition,
  // SetPosition and FileLength report on and act on the inner file directly.
  std::unique_ptr<IOpenFile> Inner;
};

// Passes every operation that a layer must provide to Lower. The generic operations stay
// inherited, so their work comes back through the derived layer's own operations.
class FForwardingFileLayer : public IPlatformFileLayer {
 public:
  using IPlatformFileLayer::VisitFolder;
  using IPlatformFileLayer::VisitFolderWithInfo;

  // Lower is borrowed by reference, not owned, so the lower layer must outlive this one.
  explicit FForwardingFileLayer(IPlatformFileLayer& InLower) : Lower(InLower) {}

  // Returning Lower lets code that walks the layer chain step from this layer to the one it
  // forwards to.
  IPlatformFileLayer* GetLowerLayer() override { return &Lower; }
  bool IsFilePresent(const TCHAR* Path) override { return Lower.IsFilePresent(Path); }
  int64 QueryFileSize(const TCHAR* Path) override { return Lower.QueryFileSize(Path); }
  bool DeleteOneFile(const TCHAR* Path) override { return Lower.DeleteOneFile(Path); }
  bool IsFileReadOnly(const TCHAR* Path) override { return Lower.IsFileReadOnly(Path); }
  bool MoveOneFile(const TCHAR* Destination, const TCHAR* Source) override {
    return Lower.MoveOneFile(Destination, Source);
  }
  bool ReplaceOneFile(const TCHAR* Destination, const TCHAR* Source) override {
    return Lower.ReplaceOneFile(Destination, Source);
  }
  bool SetFileReadOnly(const TCHAR* Path, bool bReadOnly) override {
    return Lower.SetFileReadOnly(Path, bReadOnly);
  }
  FDateTicks GetModifiedTime(const TCHAR* Path) override { return Lower.GetModifiedTime(Path); }
  void SetModifiedTime(const TCHAR* Path, FDateTicks Time) override {
    Lower.SetModifiedTime(Path, Time);
  }
  FDateTicks GetAccessedTime(const TCHAR* Path) override { return Lower.GetAccessedTime(Path); }
  FWideString GetPathAsStored(const TCHAR* Path) override { return Lower.GetPathAsStored(Path); }
  // Files come back from Lower unwrapped, so their per-file calls bypass this layer. A derived
  // layer that counts or fails them, like FFaultyFileLayer, overrides each open and wraps the
  // result.
  std::unique_ptr<IOpenFile> OpenForRead(const TCHAR* Path, bool bAllowWrite) override {
    return Lower.OpenForRead(Path, bAllowWrite);
  }
  std::unique_ptr<IOpenFile> OpenForReadUnbuffered(const TCHAR* Path, bool bAllowWrite) override {
    return Lower.OpenForReadUnbuffered(Path, bAllowWrite);
  }
  std::unique_ptr<IOpenFile> OpenForWrite(const TCHAR* Path, bool bAppend,
                                          bool bAllowRead) override {
    return Lower.OpenForWrite(Path, bAppend, bAllowRead);
  }
  std::unique_ptr<IOpenFile> CreateNewFile(const TCHAR* Path) override {
    return Lower.CreateNewFile(Path);
  }
  bool FlushFolderToDisk(const TCHAR* Path) override { return Lower.FlushFolderToDisk(Path); }
  bool FolderExists(const TCHAR* Path) override { return Lower.FolderExists(Path); }
  bool CreateOneFolder(const TCHAR* Path) override { return Lower.CreateOneFolder(Path); }
  bool RemoveOneFolder(const TCHAR* Path) override { return Lower.RemoveOneFolder(Path); }
  FEntryInfo QueryEntryInfo(const TCHAR* Path) override { return Lower.QueryEntryInfo(Path); }
  bool QueryEntryIdentity(const TCHAR* Path, FEntryIdentity& Identity) override {
    return Lower.QueryEntryIdentity(Path, Identity);
  }
  // Overriding one VisitFolder overload would hide the base class's other overloads of the same
  // name; the using declarations at the top of the class keep them callable through this type.
  bool VisitFolder(const TCHAR* Folder, IFolderVisitor& Visitor) override {
    return Lower.VisitFolder(Folder, Visitor);
  }
  bool VisitFolderWithInfo(const TCHAR* Folder, IFolderInfoVisitor& Visitor) override {
    return Lower.VisitFolderWithInfo(Folder, Visitor);
  }
  // A mapped file is not an IOpenFile, so reads through it never pass through FForwardingOpenFile
  // or any wrapper a derived layer adds.
  std::unique_ptr<IMappedFile> OpenMapped(const TCHAR* Path) override {
    return Lower.OpenMapped(Path);
  }
  std::unique_ptr<IOpenFolder> OpenFolder(const TCHAR* Path) override {
    return Lower.OpenFolder(Path);
  }
  // Folder handles are Lower's own, so a folder opened through this layer and passed to the ...At
  // operations below goes back to Lower unchanged.
  std::unique_ptr<IOpenFolder> OpenFolderAt(IOpenFolder& Folder,
                                            const TArray<FWideString>& Names) override {
    return Lower.OpenFolderAt(Folder, Names);
  }
  bool CreateFolderAt(IOpenFolder& Folder, const TCHAR* Name) override {
    return Lower.CreateFolderAt(Folder, Name);
  }
  bool VisitFolderAt(IOpenFolder& Folder, FFolderEntryVisitFunction Visit) override {
    return Lower.VisitFolderAt(Folder, Visit);
  }
  std::unique_ptr<IOpenFile> OpenForReadAt(IOpenFolder& Folder, const TCHAR* Name) override {
    return Lower.OpenForReadAt(Folder, Name);
  }
  std::unique_ptr<IOpenFile> CreateNewFileAt(IOpenFolder& Folder, const TCHAR* Name) override {
    return Lower.CreateNewFileAt(Folder, Name);
  }
  std::unique_ptr<IOpenFile> CreateUnnamedFileAt(IOpenFolder& Folder) override {
    return Lower.CreateUnnamedFileAt(Folder);
  }
  bool PlaceFileAt(IOpenFolder& Folder, const TCHAR* Destination, const TCHAR* Source) override {
    return Lower.PlaceFileAt(Folder, Destination, Source);
  }
  bool ReplaceFileAt(IOpenFolder& Folder, const TCHAR* Destination, const TCHAR* Source) override {
    return Lower.ReplaceFileAt(Folder, Destination, Source);
  }
  bool DeleteFileAt(IOpenFolder& Folder, const TCHAR* Name) override {
    return Lower.DeleteFileAt(Folder, Name);
  }
  FEntryInfo QueryEntryInfoAt(IOpenFolder& Folder, const TCHAR* Name) override {
    return Lower.QueryEntryInfoAt(Folder, Name);
  }
  bool QueryEntryIdentityAt(IOpenFolder& Folder, const TCHAR* Name,
                            FEntryIdentity& Identity) override {
    return Lower.QueryEntryIdentityAt(Folder, Name, Identity);
  }
  bool QueryFolderIdentity(IOpenFolder& Folder, FEntryIdentity& Identity) override {
    return Lower.QueryFolderIdentity(Folder, Identity);
  }
  // FlushOpenFolder and FlushFolderToDisk are separate forwards, so a derived layer that counts
  // folder flushes must override both, as FFaultyFileLayer does.
  bool FlushOpenFolder(IOpenFolder& Folder) override { return Lower.FlushOpenFolder(Folder); }
  FWideString ResolveFolderPath(IOpenFolder& Folder) override {
    return Lower.ResolveFolderPath(Folder);
  }
  // Target, Kind and Identity are references handed straight to Lower, so Lower's writes land in
  // the caller's variables with no copy made here.
  bool ResolveLinkAt(IOpenFolder& Folder, const TCHAR* Name, FWideString& Target, EEntryKind& Kind,
                     FEntryIdentity& Identity) override {
    return Lower.ResolveLinkAt(Folder, Name, Target, Kind, Identity);
  }

 private:
  // A reference member makes the class non-assignable and ties it to one lower layer for its whole
  // life.
  IPlatformFileLayer& Lower;
};
