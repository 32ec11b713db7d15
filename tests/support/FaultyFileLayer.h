// A file layer for tests that counts the operations passing through it to the layer below and
// fails the Nth open, read or write, so that callers' error paths run without a broken disk.
#pragma once

#include <atomic>
#include <memory>

#include "ForwardingFileLayer.h"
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

// Counts and fails the calls made on the file below; everything else passes through.
class FFaultyOpenFile : public FForwardingOpenFile {
 public:
  FFaultyOpenFile(std::unique_ptr<IOpenFile> Inner, FFileFaultPlan& InPlan)
      : FForwardingOpenFile(std::move(Inner)), Plan(InPlan) {}

  bool SetPosition(int64 Offset) override;
  bool ReadBytes(uint8* Destination, int64 Count) override;
  bool WriteBytes(const uint8* Source, int64 Count) override;
  bool FlushToDisk(bool bFull) override;

 private:
  FFileFaultPlan& Plan;
};

// Counts and fails the opens made through it and wraps the files they open in FFaultyOpenFile;
// counts folder flushes. Everything else passes through.
class FFaultyFileLayer : public FForwardingFileLayer {
 public:
  using FForwardingFileLayer::FForwardingFileLayer;

  FFileFaultPlan Plan;

  const TCHAR* GetLayerName() const override { return u"FaultyFile"; }
  std::unique_ptr<IOpenFile> OpenForRead(const TCHAR* Path, bool bAllowWrite) override;
  std::unique_ptr<IOpenFile> OpenForReadUnbuffered(const TCHAR* Path, bool bAllowWrite) override;
  std::unique_ptr<IOpenFile> OpenForWrite(const TCHAR* Path, bool bAppend,
                                          bool bAllowRead) override;
  std::unique_ptr<IOpenFile> CreateNewFile(const TCHAR* Path) override;
  bool FlushFolderToDisk(const TCHAR* Path) override;
  std::unique_ptr<IOpenFile> OpenForReadAt(IOpenFolder& Folder, const TCHAR* Name) override;
  std::unique_ptr<IOpenFile> CreateNewFileAt(IOpenFolder& Folder, const TCHAR* Name) override;
  std::unique_ptr<IOpenFile> CreateUnnamedFileAt(IOpenFolder& Folder) override;
  bool FlushOpenFolder(IOpenFolder& Folder) override;

 private:
  std::unique_ptr<IOpenFile> Wrap(std::unique_ptr<IOpenFile> Opened);
  bool IsPlannedOpenFailure();
};

// Makes a layer the top of the chain for the life of the scope.
class FScopedTopFileLayer {
 public:
  explicit FScopedTopFileLayer(IPlatformFileLayer& Layer) { SetTopFileLayer(&Layer); }
  ~FScopedTopFileLayer() { SetTopFileLayer(nullptr); }
  FScopedTopFileLayer(const FScopedTopFileLayer&) = delete;
  FScopedTopFileLayer& operator=(const FScopedTopFileLayer&) = delete;
};
