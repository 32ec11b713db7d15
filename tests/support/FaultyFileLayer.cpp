/*
 * Counts file operations for tests and fails a planned open, read or write before it reaches the
 * layer below. Every open first asks IsPlannedOpenFailure, then wraps a non-null result in
 * FFaultyOpenFile. That wrapper holds the layer's Plan by reference, so reads and writes are
 * numbered across all files opened through one layer, and such files must be closed before the
 * layer is destroyed. Positioning, disk flushes and folder flushes are counted but never failed.
 */
#include "FaultyFileLayer.h"

namespace {

// Counts one call and tells whether it is the planned failure.
bool CountAndCheck(std::atomic<int32>& Counter, int32 FailAt) {
  // Pre-increment numbers calls from 1: with FailAt 3 the third call gets Number 3 and fails, and
  // later calls pass again. The atomic increment gives concurrent callers distinct numbers, so at
  // most one call of each kind fails.
  const int32 Number = ++Counter;
  return FailAt != 0 && Number == FailAt;
}

}  // namespace

bool FFaultyOpenFile::SetPosition(int64 Offset) {
  ++Plan.SetPositions;
  return FForwardingOpenFile::SetPosition(Offset);
}

bool FFaultyOpenFile::ReadBytes(uint8* Destination, int64 Count) {
  if (CountAndCheck(Plan.Reads, Plan.FailReadAt)) {
    // Returns before the inner file is touched, so neither the destination buffer nor the file's
    // position changes.
    return false;
  }
  return FForwardingOpenFile::ReadBytes(Destination, Count);
}

bool FFaultyOpenFile::WriteBytes(const uint8* Source, int64 Count) {
  if (CountAndCheck(Plan.Writes, Plan.FailWriteAt)) {
    return false;
  }
  return FForwardingOpenFile::WriteBytes(Source, Count);
}

bool FFaultyOpenFile::FlushToDisk(bool bFull) {
  ++Plan.FlushesToDisk;
  return FForwardingOpenFile::FlushToDisk(bFull);
}

bool FFaultyFileLayer::IsPlannedOpenFailure() {
  return CountAndCheck(Plan.Opens, Plan.FailOpenAt);
}

std::unique_ptr<IOpenFile> FFaultyFileLayer::Wrap(std::unique_ptr<IOpenFile> Opened) {
  // A null from below is returned as is, and that open has already been counted.
  if (!Opened) {
    return nullptr;
  }
  return std::make_unique<FFaultyOpenFile>(std::move(Opened), Plan);
}

std::unique_ptr<IOpenFile> FFaultyFileLayer::OpenForRead(const TCHAR* Path, bool bAllowWrite) {
  if (IsPlannedOpenFailure()) {
    return nullptr;
  }
  return Wrap(FForwardingFileLayer::OpenForRead(Path, bAllowWrite));
}

std::unique_ptr<IOpenFile> FFaultyFileLayer::OpenForReadUnbuffered(const TCHAR* Path,
                                                                   bool bAllowWrite) {
  if (IsPlannedOpenFailure()) {
    return nullptr;
  }
  return Wrap(FForwardingFileLayer::OpenForReadUnbuffered(Path, bAllowWrite));
}

std::unique_ptr<IOpenFile> FFaultyFileLayer::OpenForWrite(const TCHAR* Path, bool bAppend,
                                                          bool bAllowRead) {
  // A planned failure opens nothing, so an existing file is not emptied either.
  if (IsPlannedOpenFailure()) {
    return nullptr;
  }
  return Wrap(FForwardingFileLayer::OpenForWrite(Path, bAppend, bAllowRead));
}

std::unique_ptr<IOpenFile> FFaultyFileLayer::CreateNewFile(const TCHAR* Path) {
  if (IsPlannedOpenFailure()) {
    return nullptr;
  }
  return Wrap(FForwardingFileLayer::CreateNewFile(Path));
}

bool FFaultyFileLayer::FlushFolderToDisk(const TCHAR* Path) {
  // Shares one counter with FlushOpenFolder, so flushes by path and through an open folder are
  // counted together.
  ++Plan.FolderFlushes;
  return FForwardingFileLayer::FlushFolderToDisk(Path);
}

std::unique_ptr<IOpenFile> FFaultyFileLayer::OpenForReadAt(IOpenFolder& Folder, const TCHAR* Name) {
  if (IsPlannedOpenFailure()) {
    return nullptr;
  }
  return Wrap(FForwardingFileLayer::OpenForReadAt(Folder, Name));
}

std::unique_ptr<IOpenFile> FFaultyFileLayer::CreateNewFileAt(IOpenFolder& Folder,
                                                             const TCHAR* Name) {
  if (IsPlannedOpenFailure()) {
    return nullptr;
  }
  return Wrap(FForwardingFileLayer::CreateNewFileAt(Folder, Name));
}

std::unique_ptr<IOpenFile> FFaultyFileLayer::CreateUnnamedFileAt(IOpenFolder& Folder) {
  if (IsPlannedOpenFailure()) {
    return nullptr;
  }
  return Wrap(FForwardingFileLayer::CreateUnnamedFileAt(Folder));
}

bool FFaultyFileLayer::FlushOpenFolder(IOpenFolder& Folder) {
  ++Plan.FolderFlushes;
  return FForwardingFileLayer::FlushOpenFolder(Folder);
}
