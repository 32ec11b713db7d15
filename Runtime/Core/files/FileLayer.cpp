// The generic file layer operations, built only from the layer's own operations, and the top of
// the layer chain.
#include "files/FileLayer.h"

#include <atomic>

#include "EnteredFoldersInternal.h"
#include "containers/FunctionRef.h"
#include "files/LastErrorCode.h"
#include "files/PhysicalFileLayer.h"
#include "memory/CriticalSection.h"
#include "paths/Paths.h"
#include "strings/TextCompare.h"
#include "threads/ParallelFor.h"
#include "threads/ReadWriteLock.h"

namespace {

// Turns a null text into an empty one, so callers can measure, copy or compare it without checking
// for null first.
const TCHAR* OrEmpty(const TCHAR* Text) {
  return Text ? Text : u"";
}

// Function forms of the walks call back on the calling thread only.
class FFunctionVisitor : public IFolderVisitor {
 public:
  // Holds the function and forwards every Visit to it, so the visitor-based walk does the listing
  // and the function only sees entries.
  explicit FFunctionVisitor(FFolderVisitFunction InFunction) : Function(InFunction) {}
  bool Visit(const TCHAR* Path, bool bIsFolder) override { return Function(Path, bIsFolder); }

 private:
  FFolderVisitFunction Function;
};

// The same forwarding for walks that hand over each entry's info along with its path.
class FFunctionInfoVisitor : public IFolderInfoVisitor {
 public:
  explicit FFunctionInfoVisitor(FFolderInfoVisitFunction InFunction) : Function(InFunction) {}
  bool Visit(const TCHAR* Path, const FEntryInfo& Info) override { return Function(Path, Info); }

 private:
  FFolderInfoVisitFunction Function;
};

// Serves reads at any offset through one open file, one request at a time.
class FSerialAsyncReadFile : public IAsyncReadFile {
 public:
  // Takes ownership of the one open file; every later request reuses it instead of opening the
  // path again.
  explicit FSerialAsyncReadFile(std::unique_ptr<IOpenFile> InFile) : File(std::move(InFile)) {}

  int64 FileLength() override {
    FScopeLock Guard(Section);
    return File->FileLength();
  }

  // The seek and the read run under one lock, so two threads reading at different offsets cannot
  // move the shared position between each other's seek and read. Returns false if either step
  // fails.
  bool ReadAt(uint8* Destination, int64 Offset, int64 Count) override {
    FScopeLock Guard(Section);
    return File->SetPosition(Offset) && File->ReadBytes(Destination, Count);
  }

 private:
  FCriticalSection Section;
  std::unique_ptr<IOpenFile> File;
};

// Keeps the first failure's error code of a long operation, which later steps would overwrite.
class FFirstErrorCode {
 public:
  // Only the first call records a code; later failures are ignored, so Restore reports the cause
  // of the earliest failed step.
  void Note() {
    if (!bNoted) {
      Code = GetLastErrorCode();
      bNoted = true;
    }
  }
  // Does nothing when no failure was noted, leaving whatever code the last call set.
  void Restore() const {
    if (bNoted) {
      SetLastErrorCode(Code);
    }
  }

 private:
  int32 Code = 0;
  bool bNoted = false;
};

// Declared ahead because RemoveEntry and this function call each other.
bool RemoveTreeBelow(IPlatformFileLayer& Layer, const TCHAR* Folder, FFirstErrorCode& Error);

// Removes one entry of a tree being removed; links are removed themselves, never followed, so
// nothing outside the tree is touched.
void RemoveEntry(IPlatformFileLayer& Layer, const TCHAR* Path, bool bIsFolder,
                 FFirstErrorCode& Error) {
  FEntryIdentity Identity;
  // An entry whose identity cannot be read is treated as not a link and is handled by the kind the
  // walk reported.
  const bool bIsLink = Layer.QueryEntryIdentity(Path, Identity) && Identity.bIsLink;
  if (bIsLink) {
    if (!Layer.DeleteOneFile(Path)) {
      Error.Note();
    }
    return;
  }
  // A folder's contents go before the folder itself; a failure below is noted, but removing the
  // folder is still tried.
  if (bIsFolder) {
    RemoveTreeBelow(Layer, Path, Error);
    if (!Layer.RemoveOneFolder(Path)) {
      Error.Note();
    }
    return;
  }
  // A file that will not delete is tried once more after its read-only flag is cleared; only the
  // second failure is noted.
  if (!Layer.DeleteOneFile(Path)) {
    Layer.SetFileReadOnly(Path, false);
    if (!Layer.DeleteOneFile(Path)) {
      Error.Note();
    }
  }
}

bool RemoveTreeBelow(IPlatformFileLayer& Layer, const TCHAR* Folder, FFirstErrorCode& Error) {
  // The callback always returns true, so one entry's failure never stops the walk over its
  // siblings.
  return Layer.VisitFolder(Folder, [&](const TCHAR* Path, bool bIsFolder) {
    RemoveEntry(Layer, Path, bIsFolder, Error);
    return true;
  });
}

// Tries the folder directly and makes missing parents only when that fails. For "/a/b/c" with only
// "/a" present: the create fails, the last slash gives the parent "/a/b", which the recursion
// makes, then "/a/b/c" is tried again.
bool MakeFolder(IPlatformFileLayer& Layer, const FWideString& Folder) {
  if (Layer.CreateOneFolder(Folder.Text())) {
    return true;
  }
  int32 LastSlash = Folder.Length() - 1;
  while (LastSlash >= 0 && Folder[LastSlash] != u'/') {
    --LastSlash;
  }
  // A slash at index 0 means the parent is the root, and no slash means there is no parent to
  // make; both go straight to the existence check.
  if (LastSlash > 0) {
    if (!MakeFolder(Layer, FWideString(Folder.Text(), LastSlash))) {
      return false;
    }
    if (Layer.CreateOneFolder(Folder.Text())) {
      return true;
    }
  }
  // The existence check may overwrite the error code, so the failed create's code is saved and put
  // back when the folder is truly missing. A folder that exists anyway, such as one made meanwhile
  // by another thread, counts as success.
  const int32 Code = GetLastErrorCode();
  const bool bExists = Layer.FolderExists(Folder.Text());
  if (!bExists) {
    SetLastErrorCode(Code);
  }
  return bExists;
}

// Folder walks and collections over a caller's list, safe from several threads.
class FFileCollector : public IFolderVisitor {
 public:
  // The extension is compared char for char, case-sensitive, against the end of each file path,
  // with no dot added: "txt" matches both "a.txt" and "atxt". A null or empty extension takes
  // every file.
  FFileCollector(TArray<FWideString>& InFound, const TCHAR* InExtension, bool bConcurrent)
      : IFolderVisitor(bConcurrent),
        Found(InFound),
        Extension(OrEmpty(InExtension)),
        ExtensionLength(TextLength(Extension)) {}

  bool Visit(const TCHAR* Path, bool bIsFolder) override {
    if (bIsFolder) {
      return true;
    }
    const int32 Length = TextLength(Path);
    if (ExtensionLength > 0) {
      if (Length < ExtensionLength) {
        return true;
      }
      for (int32 Index = 0; Index < ExtensionLength; ++Index) {
        if (Path[Length - ExtensionLength + Index] != Extension[Index]) {
          return true;
        }
      }
    }
    // The lock matters when the collector serves a concurrent walk, where several threads may add
    // to Found at once.
    FWriteScopeLock Guard(Lock);
    Found.Emplace(Path);
    return true;
  }

 private:
  TArray<FWideString>& Found;
  const TCHAR* Extension;
  int32 ExtensionLength;
  FReadWriteLock Lock;
};

}  // namespace

// Forwards to the next lower layer; at the lowest layer the call is dropped.
void IPlatformFileLayer::PassListDown(const TArray<FWideString>& List) {
  if (IPlatformFileLayer* Lower = GetLowerLayer()) {
    Lower->PassListDown(List);
  }
}

void IPlatformFileLayer::PassFlagDown(bool bFlag) {
  if (IPlatformFileLayer* Lower = GetLowerLayer()) {
    Lower->PassFlagDown(bFlag);
  }
}

bool IPlatformFileLayer::VisitFolder(const TCHAR* Folder, FFolderVisitFunction Visit) {
  FFunctionVisitor Visitor(Visit);
  return VisitFolder(Folder, Visitor);
}

bool IPlatformFileLayer::VisitFolderWithInfo(const TCHAR* Folder, FFolderInfoVisitFunction Visit) {
  FFunctionInfoVisitor Visitor(Visit);
  return VisitFolderWithInfo(Folder, Visitor);
}

// Async reads are built on one plain read open; null when that open fails.
std::unique_ptr<IAsyncReadFile> IPlatformFileLayer::OpenForAsyncRead(const TCHAR* Path) {
  std::unique_ptr<IOpenFile> File = OpenForRead(Path, false);
  if (!File) {
    return nullptr;
  }
  return std::make_unique<FSerialAsyncReadFile>(std::move(File));
}

// When a lower layer exists it answers for both paths; only the lowest layer falls back to two
// separate queries of its own.
void IPlatformFileLayer::GetModifiedTimePair(const TCHAR* PathA, const TCHAR* PathB,
                                             FDateTicks& TimeA, FDateTicks& TimeB) {
  if (IPlatformFileLayer* Lower = GetLowerLayer()) {
    Lower->GetModifiedTimePair(PathA, PathB, TimeA, TimeB);
    return;
  }
  TimeA = GetModifiedTime(PathA);
  TimeB = GetModifiedTime(PathB);
}

// Shifts the time by the current local-minus-UTC offset, read from two clocks now; with an offset
// of +2 hours the result is the stored time plus two hours of ticks. An unknown time is returned
// unchanged.
FDateTicks IPlatformFileLayer::GetModifiedTimeLocal(const TCHAR* Path) {
  const FDateTicks Modified = GetModifiedTime(Path);
  if (!Modified.IsKnown()) {
    return Modified;
  }
  const FDateTicks Utc = FDateTicks::UtcNow();
  const FDateTicks Local = FDateTicks::LocalNow();
  return FDateTicks{Modified.Ticks + (Local.Ticks - Utc.Ticks)};
}

bool IPlatformFileLayer::VisitFolderRecursively(const TCHAR* Folder, FFolderVisitFunction Visit) {
  FFunctionVisitor Visitor(Visit);
  return VisitFolderRecursively(Folder, Visitor);
}

// Walks breadth-first, one level at a time: every folder of a level is listed, and the subfolders
// found there form the next level. The start folder is marked entered first, so a link leading
// back to it is not listed again.
bool IPlatformFileLayer::VisitFolderRecursively(const TCHAR* Folder, IFolderVisitor& Visitor) {
  FEnteredFolders Entered(*this);
  Entered.Enter(OrEmpty(Folder));

  FReadWriteLock NextLock;
  TArray<FWideString> Next;
  Next.Emplace(OrEmpty(Folder));
  std::atomic<bool> bGoOn{true};

  // Collects the folders of the next level while passing every entry to the caller.
  class FLevelVisitor : public IFolderVisitor {
   public:
    // Takes the inner visitor's concurrency flag, since it runs wherever the inner one is called.
    FLevelVisitor(IFolderVisitor& InInner, FEnteredFolders& InEntered, FReadWriteLock& InLock,
                  TArray<FWideString>& InNext)
        : IFolderVisitor(InInner.bMayRunConcurrently),
          Inner(InInner),
          Entered(InEntered),
          Lock(InLock),
          NextFolders(InNext) {}

    // The caller sees every entry, folders included; a folder already entered through another path
    // is shown but not queued again.
    bool Visit(const TCHAR* Path, bool bIsFolder) override {
      const bool bGoOn = Inner.Visit(Path, bIsFolder);
      if (!bGoOn) {
        // The stop flag is never cleared, so once any call returns false, every later failed
        // listing ends the walk.
        bStopped.store(true);
      } else if (bIsFolder && Entered.Enter(Path)) {
        FWriteScopeLock Guard(Lock);
        NextFolders.Emplace(Path);
      }
      return bGoOn;
    }

    // A listing that failed on its own, not because the caller's visitor stopped it.
    bool GoesOnAfterFailedListing(const TCHAR* Folder) {
      // VisitFolder also returns false when the visitor stops it; the flag tells the two apart,
      // and only a real listing failure is offered to the visitor to pass over.
      return !bStopped.load() && Inner.GoesOnAfterUnlistedFolder(Folder);
    }

   private:
    std::atomic<bool> bStopped{false};
    IFolderVisitor& Inner;
    FEnteredFolders& Entered;
    FReadWriteLock& Lock;
    TArray<FWideString>& NextFolders;
  };
  FLevelVisitor LevelVisitor(Visitor, Entered, NextLock, Next);

  while (bGoOn.load() && Next.Num() > 0) {
    // The level is taken out and Next is reset to empty, so this level's listings fill a fresh
    // list whatever state the move left behind.
    const TArray<FWideString> Level = std::move(Next);
    Next = TArray<FWideString>();
    ParallelFor(
        Level.Num(),
        [&](int32 Index) {
          // Folders not yet started are skipped once another has ended the walk.
          if (!bGoOn.load()) {
            return;
          }
          if (!VisitFolder(Level[Index].Text(), LevelVisitor) &&
              !LevelVisitor.GoesOnAfterFailedListing(Level[Index].Text())) {
            bGoOn.store(false);
          }
        },
        !Visitor.bMayRunConcurrently);
  }
  // True when every level was walked; false when the visitor stopped it or a folder failed to list
  // and the visitor did not pass over it.
  return bGoOn.load();
}

bool IPlatformFileLayer::VisitFolderWithInfoRecursively(const TCHAR* Folder,
                                                        FFolderInfoVisitFunction Visit) {
  FFunctionInfoVisitor Visitor(Visit);
  return VisitFolderWithInfoRecursively(Folder, Visitor);
}

bool IPlatformFileLayer::VisitFolderWithInfoRecursively(const TCHAR* Folder,
                                                        IFolderInfoVisitor& Visitor) {
  // Depth-first: each subfolder is listed from inside its parent's listing callback, so the
  // nesting goes as deep as the tree.
  FEnteredFolders Entered(*this);
  Entered.Enter(OrEmpty(Folder));

  class FDepthVisitor : public IFolderInfoVisitor {
   public:
    FDepthVisitor(IPlatformFileLayer& InLayer, IFolderInfoVisitor& InInner,
                  FEnteredFolders& InEntered)
        : Layer(InLayer), Inner(InInner), Entered(InEntered) {}

    bool Visit(const TCHAR* Path, const FEntryInfo& Info) override {
      const bool bGoOn = Inner.Visit(Path, Info);
      // A nested listing's false is returned to the parent's listing, so a stop deep down ends
      // every enclosing listing.
      if (bGoOn && Info.bIsFolder && Entered.Enter(Path)) {
        return Layer.VisitFolderWithInfo(Path, *this);
      }
      return bGoOn;
    }

   private:
    IPlatformFileLayer& Layer;
    IFolderInfoVisitor& Inner;
    FEnteredFolders& Entered;
  };
  FDepthVisitor DepthVisitor(*this, Visitor, Entered);
  return VisitFolderWithInfo(Folder, DepthVisitor);
}

void IPlatformFileLayer::ListFilesWithExtension(TArray<FWideString>& Found, const TCHAR* Folder,
                                                const TCHAR* Extension) {
  // A single-folder listing, so not concurrent; the recursive form below passes true because its
  // walk may list folders in parallel.
  FFileCollector Collector(Found, Extension, false);
  VisitFolder(Folder, Collector);
}

void IPlatformFileLayer::ListFilesWithExtensionRecursively(TArray<FWideString>& Found,
                                                           const TCHAR* Folder,
                                                           const TCHAR* Extension) {
  FFileCollector Collector(Found, Extension, true);
  VisitFolderRecursively(Folder, Collector);
}

// Success is judged only by whether the folder is gone afterwards, not by the result of each step.
bool IPlatformFileLayer::RemoveFolderTree(const TCHAR* Folder) {
  FFirstErrorCode Error;
  FEntryIdentity Identity;
  if (QueryEntryIdentity(Folder, Identity) && Identity.bIsLink) {
    // A link to a folder goes as a link; what it points to is not part of the tree.
    if (!DeleteOneFile(Folder)) {
      Error.Note();
    }
  } else {
    RemoveTreeBelow(*this, Folder, Error);
    if (!RemoveOneFolder(Folder)) {
      Error.Note();
    }
  }
  // The first failed step's code is restored only on failure, replacing whatever the existence
  // check left.
  if (FolderExists(Folder)) {
    Error.Restore();
    return false;
  }
  return true;
}

bool IPlatformFileLayer::CreateFolderTree(const TCHAR* Folder) {
  FWideString Normalized(Folder);
  // Normalized first, since MakeFolder splits the path on '/' only.
  NormalizeFolderPath(Normalized);
  return MakeFolder(*this, Normalized);
}

bool IPlatformFileLayer::CopyOneFile(const TCHAR* Destination, const TCHAR* Source,
                                     bool bAllowWriteWhileReading, bool bAllowReadWhileWriting) {
  std::unique_ptr<IOpenFile> From = OpenForRead(Source, bAllowWriteWhileReading);
  if (!From) {
    return false;
  }
  std::unique_ptr<IOpenFile> To = OpenForWrite(Destination, false, bAllowReadWhileWriting);
  if (!To) {
    return false;
  }
  // Copies in 1 MiB chunks with a buffer of the smaller of file length and one chunk, so a 10-byte
  // file allocates 10 bytes. A 2.5 MiB file goes in chunks of 1, 1 and 0.5 MiB; an empty file
  // skips the loop and leaves an empty destination.
  constexpr int64 ChunkSize = 1 << 20;
  int64 Remaining = From->FileLength();
  TArray<uint8> Buffer;
  Buffer.SetNumUninitialized(static_cast<int32>(Remaining < ChunkSize ? Remaining : ChunkSize));
  // Every transfer is checked: a copy cut short must not pass for a whole one.
  while (Remaining > 0) {
    const int64 Chunk = Remaining < ChunkSize ? Remaining : ChunkSize;
    if (!From->ReadBytes(Buffer.GetData(), Chunk) || !To->WriteBytes(Buffer.GetData(), Chunk)) {
      return false;
    }
    Remaining -= Chunk;
  }
  return true;
}

bool IPlatformFileLayer::CopyFolderTree(const TCHAR* Destination, const TCHAR* Source,
                                        bool bOverwriteAll) {
  FWideString To(Destination);
  FWideString From(Source);
  NormalizeFolderPath(To);
  NormalizeFolderPath(From);
  if (!FolderExists(From.Text())) {
    return false;
  }
  // Only the top destination folder is created here; deeper folders come from the walk.
  if (!FolderExists(To.Text()) && !CreateOneFolder(To.Text())) {
    return false;
  }
  return VisitFolderRecursively(From.Text(), [&](const TCHAR* Path, bool bIsFolder) {
    // Every path of the walk begins with the source text; only that beginning is swapped, so a
    // folder below that happens to repeat the source's name keeps it.
    FWideString Target(To);
    JoinPath(Target, Path + From.Length());
    if (bIsFolder) {
      // A folder that already exists counts as done; any false return here ends the walk.
      return CreateFolderTree(Target.Text()) || FolderExists(Target.Text());
    }
    // With overwrite, an existing target is deleted before the copy.
    if (bOverwriteAll && IsFilePresent(Target.Text())) {
      DeleteOneFile(Target.Text());
    }
    return CopyOneFile(Target.Text(), Path, false, false);
  });
}

// The base gives the same full path for reading and for writing; a layer may override either.
FWideString IPlatformFileLayer::AbsolutePathForReading(const TCHAR* Path) {
  return MakeFullPath(Path);
}

FWideString IPlatformFileLayer::AbsolutePathForWriting(const TCHAR* Path) {
  return MakeFullPath(Path);
}

namespace {

// Null until first use, when GetTopFileLayer fills it with the physical layer.
std::atomic<IPlatformFileLayer*> TopLayer{nullptr};

FPhysicalFileLayer& GetPhysicalFileLayer() {
  // Built once, on the first call.
  static FPhysicalFileLayer Layer;
  return Layer;
}

}  // namespace

IPlatformFileLayer& GetTopFileLayer() {
  IPlatformFileLayer* Top = TopLayer.load(std::memory_order_acquire);
  if (Top == nullptr) {
    IPlatformFileLayer* Expected = nullptr;
    // The exchange only fills an empty slot, so a layer set by SetTopFileLayer in the meantime is
    // kept, and the reload returns it.
    TopLayer.compare_exchange_strong(Expected, &GetPhysicalFileLayer());
    Top = TopLayer.load(std::memory_order_acquire);
  }
  return *Top;
}

void SetTopFileLayer(IPlatformFileLayer* Layer) {
  // Passing null puts the physical layer back instead of leaving the chain empty.
  TopLayer.store(Layer ? Layer : &GetPhysicalFileLayer(), std::memory_order_release);
}
