// A file layer for tests that counts the operations passing through it to the layer below and
// fails the Nth open, read or write, so that callers' error paths run without a broken disk.
#pragma once

#include <atomic>
#include <memory>

#include "files/FileLayer.h"

// Counters and planned failures, shared by a layer and the files it opened. A planned number N
// (1-based) fails the Nth call of its kind; 0 fails none.
struct FFileFaultPlan {
  std::atomic<int32> Opens{0};
  std::atomic<int32> Reads{0};
  std::atomic<int32> Writes{0};
  std::atomic<int32> FlushesToDisk{0};
  std::atomic<int32> SetPositions{0};
  std::atomic<int32> FolderFlushes{0};
  int32 FailOpenAt = 0;
  int32 FailReadAt = 0;
  int32 FailWriteAt = 0;
};

// Counts and fails the calls made on Inner. A failed read or write moves nothing.
class FFaultyOpenFile : public IOpenFile {
 public:
  FFaultyOpenFile(std::unique_ptr<IOpenFile> InInner, FFileFaultPlan& InPlan)
      : Inner(std::move(InInner)), Plan(InPlan) {}

  int64 FilePosition() override { return Inner->FilePosition(); }
  bool SetPosition(int64 Offset) override;
  bool SetPositionFromEnd(int64 Offset) override { return Inner->SetPositionFromEnd(Offset); }
  bool ReadBytes(uint8* Destination, int64 Count) override;
  bool WriteBytes(const uint8* Source, int64 Count) override;
  bool FlushToDisk(bool bFull) override;
  bool CutToLength(int64 Length) override { return Inner->CutToLength(Length); }
  int64 FileLength() override { return Inner->FileLength(); }
  bool SetAccessLike(const FEntryInfo& Replaced) override { return Inner->SetAccessLike(Replaced); }

 private:
  std::unique_ptr<IOpenFile> Inner;
  FFileFaultPlan& Plan;
};

// Passes every operation to Lower, wrapping the files it opens in FFaultyOpenFile. The generic
// operations are inherited, so their work comes back through this layer and is counted too.
class FFaultyFileLayer : public IPlatformFileLayer {
 public:
  using IPlatformFileLayer::VisitFolder;
  using IPlatformFileLayer::VisitFolderWithInfo;

  explicit FFaultyFileLayer(IPlatformFileLayer& InLower) : Lower(InLower) {}

  FFileFaultPlan Plan;

  IPlatformFileLayer* GetLowerLayer() override { return &Lower; }
  const TCHAR* GetLayerName() const override { return u"FaultyFile"; }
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
  std::unique_ptr<IOpenFile> OpenForRead(const TCHAR* Path, bool bAllowWrite) override;
  std::unique_ptr<IOpenFile> OpenForReadUnbuffered(const TCHAR* Path, bool bAllowWrite) override;
  std::unique_ptr<IOpenFile> OpenForWrite(const TCHAR* Path, bool bAppend,
                                          bool bAllowRead) override;
  std::unique_ptr<IOpenFile> CreateNewFile(const TCHAR* Path) override;
  bool FlushFolderToDisk(const TCHAR* Path) override;
  bool FolderExists(const TCHAR* Path) override { return Lower.FolderExists(Path); }
  bool CreateOneFolder(const TCHAR* Path) override { return Lower.CreateOneFolder(Path); }
  bool RemoveOneFolder(const TCHAR* Path) override { return Lower.RemoveOneFolder(Path); }
  FEntryInfo QueryEntryInfo(const TCHAR* Path) override { return Lower.QueryEntryInfo(Path); }
  bool QueryEntryIdentity(const TCHAR* Path, FEntryIdentity& Identity) override {
    return Lower.QueryEntryIdentity(Path, Identity);
  }
  bool VisitFolder(const TCHAR* Folder, IFolderVisitor& Visitor) override {
    return Lower.VisitFolder(Folder, Visitor);
  }
  bool VisitFolderWithInfo(const TCHAR* Folder, IFolderInfoVisitor& Visitor) override {
    return Lower.VisitFolderWithInfo(Folder, Visitor);
  }
  std::unique_ptr<IMappedFile> OpenMapped(const TCHAR* Path) override {
    return Lower.OpenMapped(Path);
  }

 private:
  std::unique_ptr<IOpenFile> Wrap(std::unique_ptr<IOpenFile> Opened);
  bool IsPlannedOpenFailure();

  IPlatformFileLayer& Lower;
};

// Makes a layer the top of the chain for the life of the scope.
class FScopedTopFileLayer {
 public:
  explicit FScopedTopFileLayer(IPlatformFileLayer& Layer) { SetTopFileLayer(&Layer); }
  ~FScopedTopFileLayer() { SetTopFileLayer(nullptr); }
  FScopedTopFileLayer(const FScopedTopFileLayer&) = delete;
  FScopedTopFileLayer& operator=(const FScopedTopFileLayer&) = delete;
};
