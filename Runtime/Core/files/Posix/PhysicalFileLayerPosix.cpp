// The physical file layer over POSIX calls: paths go to the system as byte names, names come
// back decoded without loss, reads and writes are positioned (pread/pwrite), and the Windows rules
// that callers rely on (read-only files, files held open for writing) are kept by the layer itself.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>

#include "../MappedViewInternal.h"
#include "OpenFolderPosixInternal.h"
#include "PhysicalFileLayerPosixInternal.h"
#include "SystemPathInternal.h"
#include "containers/Array.h"
#include "files/LastErrorCode.h"
#include "files/PhysicalFileLayer.h"
#include "memory/CriticalSection.h"
#include "paths/Paths.h"
#include "strings/ByteNameConversion.h"

#if QUARNEL_PLATFORM_LINUX
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

namespace {

constexpr mode_t AllWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// What a plainly created file's permissions lose. Read once, before main: the only way to read
// the mask is to set it, which would race with files created on other threads.
const mode_t CreationMask = [] {
  const mode_t Mask = umask(077);
  umask(Mask);
  return Mask;
}();

bool IsReadOnlyMode(mode_t Mode) {
  return (Mode & S_IWUSR) == 0;
}

FDateTicks TicksFromUnixSeconds(int64 Seconds) {
  const time_t Time = static_cast<time_t>(Seconds);
  tm Fields{};
  if (gmtime_r(&Time, &Fields) == nullptr) {
    return FDateTicks{};
  }
  return FDateTicks::FromCalendar(Fields.tm_year + 1900, Fields.tm_mon + 1, Fields.tm_mday,
                                  Fields.tm_hour, Fields.tm_min, Fields.tm_sec);
}

FEntryInfo EntryInfoFromStatx(const struct statx& Status) {
  FEntryInfo Info;
  if ((Status.stx_mask & STATX_BTIME) != 0) {
    Info.CreatedAt = TicksFromUnixSeconds(Status.stx_btime.tv_sec);
  }
  Info.AccessedAt = TicksFromUnixSeconds(Status.stx_atime.tv_sec);
  Info.ModifiedAt = TicksFromUnixSeconds(Status.stx_mtime.tv_sec);
  const bool bFolder = S_ISDIR(Status.stx_mode);
  Info.Size = bFolder ? -1 : static_cast<int64>(Status.stx_size);
  Info.bIsFolder = bFolder;
  Info.bIsReadOnly = IsReadOnlyMode(Status.stx_mode);
  Info.Permissions = Status.stx_mode & 07777;
  Info.OwnerId = Status.stx_uid;
  Info.GroupId = Status.stx_gid;
  Info.bIsValid = true;
  return Info;
}

bool QueryStatx(int Folder, const char* Name, int Flags, struct statx& Status) {
  return statx(Folder, Name, Flags, STATX_BASIC_STATS | STATX_BTIME, &Status) == 0;
}

// Files this process holds open for writing. On Windows a file open for writing without delete
// sharing cannot be deleted, and callers rely on that; this layer keeps the same rule.
class FWritersRegistry {
 public:
  static FWritersRegistry& Get() {
    static FWritersRegistry Registry;
    return Registry;
  }

  void Add(dev_t Device, ino_t Node) {
    FScopeLock Guard(Section);
    for (FEntry& Entry : Entries) {
      if (Entry.Device == Device && Entry.Node == Node) {
        ++Entry.Count;
        return;
      }
    }
    Entries.Add(FEntry{Device, Node, 1});
  }

  void Remove(dev_t Device, ino_t Node) {
    FScopeLock Guard(Section);
    for (int32 Index = 0; Index < Entries.Num(); ++Index) {
      FEntry& Entry = Entries[Index];
      if (Entry.Device == Device && Entry.Node == Node) {
        if (--Entry.Count == 0) {
          Entries.RemoveAt(Index);
        }
        return;
      }
    }
  }

  bool Contains(dev_t Device, ino_t Node) {
    FScopeLock Guard(Section);
    for (const FEntry& Entry : Entries) {
      if (Entry.Device == Device && Entry.Node == Node) {
        return true;
      }
    }
    return false;
  }

 private:
  struct FEntry {
    dev_t Device;
    ino_t Node;
    int32 Count;
  };
  FCriticalSection Section;
  TArray<FEntry> Entries;
};

// A file the layer refuses to delete or replace: read-only, or open for writing in this process.
// Sets the last error code when it refuses.
bool IsProtectedFile(const struct stat& Status) {
  if (IsReadOnlyMode(Status.st_mode)) {
    SetLastErrorCode(EACCES);
    return true;
  }
  if (FWritersRegistry::Get().Contains(Status.st_dev, Status.st_ino)) {
    SetLastErrorCode(EBUSY);
    return true;
  }
  return false;
}

class FPosixOpenFile final : public IOpenFile {
 public:
  FPosixOpenFile(int InDescriptor, const struct stat& Status, bool bInWriter)
      : Descriptor(InDescriptor),
        Size(Status.st_size),
        bWriter(bInWriter),
        Device(Status.st_dev),
        Node(Status.st_ino),
        Owner(Status.st_uid),
        Group(Status.st_gid) {
    if (bWriter) {
      FWritersRegistry::Get().Add(Device, Node);
    }
  }

  ~FPosixOpenFile() override {
    close(Descriptor);
    if (bWriter) {
      FWritersRegistry::Get().Remove(Device, Node);
    }
  }

  int64 FilePosition() override { return Position; }

  bool SetPosition(int64 Offset) override {
    Position = Offset;
    return true;
  }

  bool SetPositionFromEnd(int64 Offset) override { return SetPosition(Size + Offset); }

  bool ReadBytes(uint8* Destination, int64 Count) override {
    return TransferAll(Destination, Count, LargestRead, false, [this](uint8* Bytes, size_t Chunk) {
      return pread(Descriptor, Bytes, Chunk, Position);
    });
  }

  bool WriteBytes(const uint8* Source, int64 Count) override {
    return TransferAll(Source, Count, LargestWrite, true, [this](const uint8* Bytes, size_t Chunk) {
      return pwrite(Descriptor, Bytes, Chunk, Position);
    });
  }

  bool FlushToDisk(bool bFull) override { return fsync(Descriptor) == 0; }

  bool CutToLength(int64 Length) override {
    SetPosition(Length);
    if (ftruncate(Descriptor, Length) != 0) {
      return false;
    }
    struct stat Status {};
    if (fstat(Descriptor, &Status) == 0) {
      Size = Status.st_size;
    }
    return true;
  }

  int64 FileLength() override { return Size; }

  bool LinkInto(IOpenFolder& Folder, const TCHAR* Name) override {
    const FSystemName System(Name);
    const int Target = FPosixOpenFolder::Of(Folder);
    // Linking a descriptor by itself takes CAP_DAC_READ_SEARCH before Linux 6.10; its entry in
    // /proc serves the same on every kernel that has O_TMPFILE.
    if (linkat(Descriptor, "", Target, System.Get(), AT_EMPTY_PATH) == 0) {
      return true;
    }
    if (GetLastErrorCode() == EEXIST) {
      return false;
    }
    char Link[32];
    snprintf(Link, sizeof(Link), "/proc/self/fd/%d", Descriptor);
    return linkat(AT_FDCWD, Link, Target, System.Get(), AT_SYMLINK_FOLLOW) == 0;
  }

  bool SetDeleteOnClose(bool bDelete) override {
    SetLastErrorCode(ENOTSUP);
    return false;
  }

  bool SetAccessLike(const FEntryInfo& Replaced) override {
    if (!Replaced.bIsValid) {
      return fchmod(Descriptor, 0666 & ~CreationMask) == 0;
    }
    // Only root may give a file away; anyone may pass it to another of their own groups.
    if ((Replaced.OwnerId != Owner || Replaced.GroupId != Group) &&
        fchown(Descriptor, Replaced.OwnerId, Replaced.GroupId) != 0 && Replaced.GroupId != Group) {
      fchown(Descriptor, static_cast<uid_t>(-1), Replaced.GroupId);
    }
    // Never the set-id or sticky bits: on bytes that came from someone else's folder they would
    // hand that someone a privilege.
    return fchmod(Descriptor, Replaced.Permissions & 0777) == 0;
  }

 private:
  // Linux moves at most about 2 GiB per call; larger reads take several.
  static constexpr int64 LargestRead = 0x40000000;
  // Writes go in pieces of 64 KiB. A larger write makes the file system take page-cache folios as
  // large, cut from large free blocks; a virtual machine that reports its free memory to its host
  // has handed exactly those back, and every page of them then costs a fault on the host.
  // Measured on such a machine, decrypting 1 GiB just after removing a file another program had
  // written in 64 KiB pieces: 0.7-2.1 s with 4 MiB writes, 0.38-0.42 s with 64 KiB writes, which
  // are no slower when memory is plentiful.
  static constexpr int64 LargestWrite = 64 * 1024;

  // Moves Count bytes at the position in chunks of at most LargestChunk, retrying interrupted
  // calls. A call that moves nothing (the end of the file for a read, a full disk for a write)
  // fails the transfer, with the position advanced by what moved before it. Only writes raise the
  // size.
  template <typename BytePointer, typename CallFunction>
  bool TransferAll(BytePointer Bytes, int64 Count, int64 LargestChunk, bool bWriting,
                   CallFunction&& Call) {
    while (Count > 0) {
      const ssize_t Moved = Call(Bytes, static_cast<size_t>(std::min(Count, LargestChunk)));
      if (Moved < 0 && GetLastErrorCode() == EINTR) {
        continue;
      }
      if (Moved <= 0) {
        return false;
      }
      Position += Moved;
      Bytes += Moved;
      Count -= Moved;
      if (bWriting && Position > Size) {
        Size = Position;
      }
    }
    return true;
  }

  int Descriptor;
  int64 Position = 0;
  int64 Size;
  bool bWriter;
  dev_t Device;
  ino_t Node;
  uid_t Owner;
  gid_t Group;
};

class FPosixMappedRegion final : public IMappedRegion {
 public:
  FPosixMappedRegion(void* InView, size_t InViewLength, const uint8* InData, int64 InLength)
      : View(InView), ViewLength(InViewLength), Data(InData), Length(InLength) {}
  ~FPosixMappedRegion() override { munmap(View, ViewLength); }

  const uint8* GetData() const override { return Data; }
  int64 GetLength() const override { return Length; }

 private:
  void* View;
  size_t ViewLength;
  const uint8* Data;
  int64 Length;
};

class FPosixMappedFile final : public IMappedFile {
 public:
  FPosixMappedFile(int InDescriptor, int64 InSize) : Descriptor(InDescriptor), Size(InSize) {}
  ~FPosixMappedFile() override { close(Descriptor); }

  int64 GetFileSize() const override { return Size; }

  std::unique_ptr<IMappedRegion> MapRegion(int64 Offset, int64 Length) override {
    FMappedView Plan;
    if (!FMappedView::Plan(Size, Offset, Length, Plan)) {
      return nullptr;
    }
    void* View = mmap(nullptr, static_cast<size_t>(Plan.Length), PROT_READ, MAP_SHARED, Descriptor,
                      static_cast<off_t>(Plan.Start));
    if (View == MAP_FAILED) {
      return nullptr;
    }
    const uint8* Data = static_cast<const uint8*>(View) + Plan.RegionOffset;
    return std::make_unique<FPosixMappedRegion>(View, static_cast<size_t>(Plan.Length), Data,
                                                Plan.RegionLength);
  }

 private:
  int Descriptor;
  int64 Size;
};

// Puts the record of the folder Name (in Folder, or a whole path with AT_FDCWD) on disk.
bool FlushFolder(int Folder, const char* Name) {
  const int Descriptor = openat(Folder, Name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Descriptor < 0) {
    return false;
  }
  const bool bFlushed = fsync(Descriptor) == 0;
  const int32 Code = GetLastErrorCode();
  close(Descriptor);
  SetLastErrorCode(Code);
  return bFlushed;
}

// Opens Name in Folder for reading (a whole path with AT_FDCWD). Only regular files can be read
// this way: a reader goes by the size and reads at positions, and a folder, a FIFO or a device
// has neither (a device's size is 0, so it would read as empty). Opening does not wait for a
// FIFO's writer; on a regular file the non-blocking flag changes nothing.
std::unique_ptr<IOpenFile> OpenReadable(int Folder, const char* Name, int ExtraFlags) {
  const int Descriptor = openat(Folder, Name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | ExtraFlags);
  if (Descriptor < 0) {
    return nullptr;
  }
  struct stat Status {};
  const bool bKnown = fstat(Descriptor, &Status) == 0;
  if (!bKnown || !S_ISREG(Status.st_mode)) {
    const int32 Code = !bKnown ? GetLastErrorCode() : S_ISDIR(Status.st_mode) ? EISDIR : EINVAL;
    close(Descriptor);
    SetLastErrorCode(Code);
    return nullptr;
  }
  return std::make_unique<FPosixOpenFile>(Descriptor, Status, false);
}

// Creates Name in Folder as a new file only its owner may use; any entry already there, a link
// even when it dangles, is refused without being followed (O_EXCL; O_NOFOLLOW says so twice).
std::unique_ptr<IOpenFile> CreateNew(int Folder, const char* Name) {
  const int Descriptor =
      openat(Folder, Name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (Descriptor < 0) {
    return nullptr;
  }
  struct stat Status {};
  if (fstat(Descriptor, &Status) != 0) {
    const int32 Code = GetLastErrorCode();
    close(Descriptor);
    unlinkat(Folder, Name, 0);
    SetLastErrorCode(Code);
    return nullptr;
  }
  return std::make_unique<FPosixOpenFile>(Descriptor, Status, true);
}

// Renames From to To, never replacing what is at To.
bool PlaceEntry(int FromFolder, const char* From, int ToFolder, const char* To) {
#if QUARNEL_PLATFORM_LINUX
  if (renameat2(FromFolder, From, ToFolder, To, RENAME_NOREPLACE) == 0) {
    return true;
  }
  const int32 Code = GetLastErrorCode();
  if (Code != EINVAL && Code != ENOSYS) {
    return false;
  }
#endif
  // Without an atomic no-replace rename, look first; the window between is accepted.
  struct stat Status {};
  if (fstatat(ToFolder, To, &Status, AT_SYMLINK_NOFOLLOW) == 0) {
    SetLastErrorCode(EEXIST);
    return false;
  }
  return renameat(FromFolder, From, ToFolder, To) == 0;
}

// Renames From over To, with the layer's rules for the file that would be lost checked first;
// rename(2) itself replaces atomically and refuses to put a file over a folder. A FIFO, a device
// or a socket is refused too: renaming over one takes it away (a caller with the rights would
// lose /dev/null).
bool ReplaceEntry(int FromFolder, const char* From, int ToFolder, const char* To) {
  struct stat Status {};
  if (fstatat(ToFolder, To, &Status, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISREG(Status.st_mode) && IsProtectedFile(Status)) {
      return false;
    }
    if (!S_ISREG(Status.st_mode) && !S_ISDIR(Status.st_mode) && !S_ISLNK(Status.st_mode)) {
      SetLastErrorCode(EPERM);
      return false;
    }
  }
  return renameat(FromFolder, From, ToFolder, To) == 0;
}

// Removes the file or link Name; a read-only file, or one open for writing here, stays.
bool DeleteEntry(int Folder, const char* Name) {
  struct stat Status {};
  if (fstatat(Folder, Name, &Status, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  if (!S_ISLNK(Status.st_mode) && !S_ISDIR(Status.st_mode) && IsProtectedFile(Status)) {
    return false;
  }
  return unlinkat(Folder, Name, 0) == 0;
}

// The entry itself first, so that a link is told from what it points to; one call for all else.
FEntryInfo QueryInfo(int Folder, const char* Name) {
  struct statx Status {};
  if (!QueryStatx(Folder, Name, AT_SYMLINK_NOFOLLOW, Status)) {
    return FEntryInfo{};
  }
  const bool bIsLink = S_ISLNK(Status.stx_mode);
  struct statx Target {};
  const bool bTargetKnown = bIsLink && QueryStatx(Folder, Name, 0, Target);
  FEntryInfo Info = EntryInfoFromStatx(bTargetKnown ? Target : Status);
  Info.bIsLink = bIsLink;
  return Info;
}

}  // namespace

FWideString FPhysicalFileLayer::MakeSystemPath(const TCHAR* Path, bool bFolder) {
  FWideString System = MakeFullPath(Path ? Path : u"");
  if (bFolder) {
    NormalizeFolderPath(System);
  }
  const bool bNetwork = System.Length() >= 2 && System[0] == u'/' && System[1] == u'/';
  SquashSlashRuns(System);
  if (bNetwork) {
    FWideString Network(u"/");
    Network += System;
    System = Network;
  }
  // No '\\' separators and no long-path prefix: '/' is this system's separator and its paths have
  // no 260-character limit to escape.
  return System;
}

bool FPhysicalFileLayer::IsFilePresent(const TCHAR* Path) {
  const FSystemPath System(Path, false);
  struct stat Status {};
  return stat(System.Get(), &Status) == 0 && !S_ISDIR(Status.st_mode);
}

int64 FPhysicalFileLayer::QueryFileSize(const TCHAR* Path) {
  const FSystemPath System(Path, false);
  struct stat Status {};
  if (stat(System.Get(), &Status) != 0 || S_ISDIR(Status.st_mode)) {
    return -1;
  }
  return Status.st_size;
}

bool FPhysicalFileLayer::DeleteOneFile(const TCHAR* Path) {
  const FSystemPath System(Path, false);
  return DeleteEntry(AT_FDCWD, System.Get());
}

bool FPhysicalFileLayer::IsFileReadOnly(const TCHAR* Path) {
  const FSystemPath System(Path, false);
  struct stat Status {};
  return stat(System.Get(), &Status) == 0 && IsReadOnlyMode(Status.st_mode);
}

bool FPhysicalFileLayer::MoveOneFile(const TCHAR* Destination, const TCHAR* Source) {
  const FSystemPath To(Destination, false);
  const FSystemPath From(Source, false);
  return PlaceEntry(AT_FDCWD, From.Get(), AT_FDCWD, To.Get());
}

bool FPhysicalFileLayer::ReplaceOneFile(const TCHAR* Destination, const TCHAR* Source) {
  const FSystemPath To(Destination, false);
  const FSystemPath From(Source, false);
  return ReplaceEntry(AT_FDCWD, From.Get(), AT_FDCWD, To.Get());
}

bool FPhysicalFileLayer::SetFileReadOnly(const TCHAR* Path, bool bReadOnly) {
  const FSystemPath System(Path, false);
  struct stat Status {};
  if (stat(System.Get(), &Status) != 0) {
    return false;
  }
  const mode_t Permissions = Status.st_mode & 07777;
  const mode_t Wanted = bReadOnly ? (Permissions & ~AllWriteBits) : (Permissions | S_IWUSR);
  return chmod(System.Get(), Wanted) == 0;
}

FDateTicks FPhysicalFileLayer::GetModifiedTime(const TCHAR* Path) {
  const FSystemPath System(Path, false);
  struct stat Status {};
  if (stat(System.Get(), &Status) != 0) {
    return FDateTicks{};
  }
  return TicksFromUnixSeconds(Status.st_mtim.tv_sec);
}

void FPhysicalFileLayer::SetModifiedTime(const TCHAR* Path, FDateTicks Time) {
  int32 Year = 0;
  int32 Month = 0;
  int32 Day = 0;
  int32 Hour = 0;
  int32 Minute = 0;
  int32 Second = 0;
  Time.ToCalendar(Year, Month, Day, Hour, Minute, Second);
  tm Fields{};
  Fields.tm_year = Year - 1900;
  Fields.tm_mon = Month - 1;
  Fields.tm_mday = Day;
  Fields.tm_hour = Hour;
  Fields.tm_min = Minute;
  Fields.tm_sec = Second;
  const timespec Times[2] = {{0, UTIME_OMIT}, {timegm(&Fields), 0}};
  const FSystemPath System(Path, false);
  utimensat(AT_FDCWD, System.Get(), Times, 0);
}

FDateTicks FPhysicalFileLayer::GetAccessedTime(const TCHAR* Path) {
  const FSystemPath System(Path, false);
  struct stat Status {};
  if (stat(System.Get(), &Status) != 0) {
    return FDateTicks{};
  }
  return TicksFromUnixSeconds(Status.st_atim.tv_sec);
}

FWideString FPhysicalFileLayer::GetPathAsStored(const TCHAR* Path) {
  const FSystemPath System(Path, false);
  char* Resolved = realpath(System.Get(), nullptr);
  if (Resolved == nullptr) {
    return System.GetWide();
  }
  FWideString Result = DecodeByteName(Resolved, static_cast<int32>(strlen(Resolved)));
  free(Resolved);
  return Result;
}

std::unique_ptr<IOpenFile> FPhysicalFileLayer::OpenForRead(const TCHAR* Path, bool bAllowWrite) {
  const FSystemPath System(Path, false);
  return OpenReadable(AT_FDCWD, System.Get(), 0);
}

std::unique_ptr<IOpenFile> FPhysicalFileLayer::OpenForReadUnbuffered(const TCHAR* Path,
                                                                     bool bAllowWrite) {
  return OpenForRead(Path, bAllowWrite);
}

std::unique_ptr<IOpenFile> FPhysicalFileLayer::OpenForWrite(const TCHAR* Path, bool bAppend,
                                                            bool bAllowRead) {
  const FSystemPath System(Path, false);
  struct stat Status {};
  // A read-only file stays as it is even for a caller whose rights would let it write.
  if (stat(System.Get(), &Status) == 0 && !S_ISDIR(Status.st_mode) &&
      IsReadOnlyMode(Status.st_mode)) {
    SetLastErrorCode(EACCES);
    return nullptr;
  }
  const int Flags =
      (bAllowRead ? O_RDWR : O_WRONLY) | O_CREAT | O_CLOEXEC | (bAppend ? 0 : O_TRUNC);
  const int Descriptor = open(System.Get(), Flags, 0666);
  if (Descriptor < 0) {
    return nullptr;
  }
  if (fstat(Descriptor, &Status) != 0) {
    const int32 Code = GetLastErrorCode();
    close(Descriptor);
    SetLastErrorCode(Code);
    return nullptr;
  }
  auto File = std::make_unique<FPosixOpenFile>(Descriptor, Status, true);
  if (bAppend) {
    File->SetPositionFromEnd(0);
  }
  return File;
}

std::unique_ptr<IOpenFile> FPhysicalFileLayer::CreateNewFile(const TCHAR* Path) {
  const FSystemPath System(Path, false);
  return CreateNew(AT_FDCWD, System.Get());
}

bool FPhysicalFileLayer::FlushFolderToDisk(const TCHAR* Path) {
  const FSystemPath System(Path, true);
  return FlushFolder(AT_FDCWD, System.Get());
}

bool FPhysicalFileLayer::FolderExists(const TCHAR* Path) {
  if (Path == nullptr || Path[0] == 0) {
    return true;
  }
  const FSystemPath System(Path, true);
  struct stat Status {};
  return stat(System.Get(), &Status) == 0 && S_ISDIR(Status.st_mode);
}

bool FPhysicalFileLayer::CreateOneFolder(const TCHAR* Path) {
  const FSystemPath System(Path, true);
  return mkdir(System.Get(), 0777) == 0 || GetLastErrorCode() == EEXIST;
}

bool FPhysicalFileLayer::RemoveOneFolder(const TCHAR* Path) {
  const FSystemPath System(Path, true);
  rmdir(System.Get());
  const int32 Code = GetLastErrorCode();
  if (FolderExists(Path)) {
    SetLastErrorCode(Code);
    return false;
  }
  return true;
}

FEntryInfo FPhysicalFileLayer::QueryEntryInfo(const TCHAR* Path) {
  const FSystemPath System(Path, false);
  return QueryInfo(AT_FDCWD, System.Get());
}

bool FPhysicalFileLayer::QueryEntryIdentity(const TCHAR* Path, FEntryIdentity& Identity) {
  const FSystemPath System(Path, true);
  struct stat Status {};
  if (lstat(System.Get(), &Status) != 0) {
    return false;
  }
  Identity.bIsLink = S_ISLNK(Status.st_mode);
  if (Identity.bIsLink && stat(System.Get(), &Status) != 0) {
    return false;
  }
  Identity.Device = Status.st_dev;
  Identity.Node = Status.st_ino;
  return true;
}

namespace {

// Lists the folder open as Descriptor, which it takes over, calling Entry(entry, the listing's
// descriptor) for each name but "." and ".."; stops when Entry returns false. False when the
// folder cannot be listed or Entry stopped.
template <typename EntryFunction>
bool ListDescriptor(int Descriptor, EntryFunction&& Entry) {
  DIR* Stream = Descriptor >= 0 ? fdopendir(Descriptor) : nullptr;
  if (Stream == nullptr) {
    const int32 Code = GetLastErrorCode();
    if (Descriptor >= 0) {
      close(Descriptor);
    }
    SetLastErrorCode(Code);
    return false;
  }
  bool bGoOn = true;
  while (bGoOn) {
    const dirent* Found = readdir(Stream);
    if (Found == nullptr) {
      break;
    }
    const char* Name = Found->d_name;
    if (strcmp(Name, ".") == 0 || strcmp(Name, "..") == 0) {
      continue;
    }
    bGoOn = Entry(Found, dirfd(Stream));
  }
  closedir(Stream);
  return bGoOn;
}

// Lists Folder, calling Entry(path, entry, folder descriptor) with Folder joined to each name.
template <typename EntryFunction>
bool ListFolder(const TCHAR* Folder, EntryFunction&& Entry) {
  const FSystemPath System(Folder, true);
  const int Descriptor = open(System.Get(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return ListDescriptor(Descriptor, [&](const dirent* Found, int Listing) {
    FWideString Path(Folder);
    JoinPath(Path, DecodeByteName(Found->d_name, static_cast<int32>(strlen(Found->d_name))));
    return Entry(Path, Found, Listing);
  });
}

}  // namespace

bool FPhysicalFileLayer::VisitFolder(const TCHAR* Folder, IFolderVisitor& Visitor) {
  return ListFolder(Folder, [&](const FWideString& Path, const dirent* Found, int Descriptor) {
    bool bIsFolder = Found->d_type == DT_DIR;
    // Links to folders count as folders, as they do on Windows.
    if (Found->d_type == DT_LNK || Found->d_type == DT_UNKNOWN) {
      struct stat Status {};
      bIsFolder = fstatat(Descriptor, Found->d_name, &Status, 0) == 0 && S_ISDIR(Status.st_mode);
    }
    return Visitor.Visit(Path.Text(), bIsFolder);
  });
}

bool FPhysicalFileLayer::VisitFolderWithInfo(const TCHAR* Folder, IFolderInfoVisitor& Visitor) {
  return ListFolder(Folder, [&](const FWideString& Path, const dirent* Found, int Descriptor) {
    struct statx Status {};
    FEntryInfo Info;
    if (QueryStatx(Descriptor, Found->d_name, 0, Status) ||
        QueryStatx(Descriptor, Found->d_name, AT_SYMLINK_NOFOLLOW, Status)) {
      Info = EntryInfoFromStatx(Status);
    }
    return Visitor.Visit(Path.Text(), Info);
  });
}

std::unique_ptr<IMappedFile> FPhysicalFileLayer::OpenMapped(const TCHAR* Path) {
  const int64 Size = QueryFileSize(Path);
  if (Size <= 0) {
    return nullptr;
  }
  const FSystemPath System(Path, false);
  const int Descriptor = open(System.Get(), O_RDONLY | O_CLOEXEC);
  if (Descriptor < 0) {
    return nullptr;
  }
  return std::make_unique<FPosixMappedFile>(Descriptor, Size);
}

// Names in an open folder: every call is relative to the folder's descriptor and follows no link
// at the name, so nothing planted in a tree can lead a walk, a read or a write out of it.

namespace {

// What a listed entry is, from the type the listing gives, or a look at the entry itself where
// the file system gives none.
EEntryKind KindOf(const dirent* Found, int Listing) {
  unsigned char Type = Found->d_type;
  if (Type == DT_UNKNOWN) {
    struct stat Status {};
    if (fstatat(Listing, Found->d_name, &Status, AT_SYMLINK_NOFOLLOW) != 0) {
      return EEntryKind::Special;
    }
    Type = S_ISDIR(Status.st_mode)   ? DT_DIR
           : S_ISREG(Status.st_mode) ? DT_REG
           : S_ISLNK(Status.st_mode) ? DT_LNK
                                     : DT_FIFO;
  }
  return Type == DT_DIR   ? EEntryKind::Folder
         : Type == DT_REG ? EEntryKind::File
         : Type == DT_LNK ? EEntryKind::Link
                          : EEntryKind::Special;
}

// The path the system resolves an open descriptor to; empty when it cannot tell (no /proc, or a
// path longer than PATH_MAX).
FWideString ResolveDescriptor(int Descriptor) {
  char Link[32];
  snprintf(Link, sizeof(Link), "/proc/self/fd/%d", Descriptor);
  char Resolved[PATH_MAX];
  const ssize_t Length = readlink(Link, Resolved, sizeof(Resolved));
  if (Length <= 0 || Length >= static_cast<ssize_t>(sizeof(Resolved)) || Resolved[0] != '/') {
    return FWideString();
  }
  return DecodeByteName(Resolved, static_cast<int32>(Length));
}

// A folder open for finding names in it only (O_PATH), after a check that a failure to open the
// last name as a folder came from a link there.
int OpenOneFolder(int Folder, const char* Name) {
  const int Descriptor = openat(Folder, Name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (Descriptor < 0) {
    struct stat Status {};
    if (fstatat(Folder, Name, &Status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(Status.st_mode)) {
      SetLastErrorCode(ELOOP);
    }
  }
  return Descriptor;
}

std::atomic<bool> bBeneathCallWorks{true};

}  // namespace

int OpenFolderBeneath(int Folder, const TArray<FWideString>& Names, bool bTryBeneathCall) {
  TArray<ANSICHAR> Joined;
  bool bNames = true;
  for (const FWideString& Name : Names) {
    const FSystemName System(Name.Text());
    bNames = bNames && System.Get()[0] != 0;
    if (!Joined.IsEmpty()) {
      Joined.Add('/');
    }
    Joined.Append(System.Get(), static_cast<int32>(strlen(System.Get())));
  }
  if (!bNames) {
    SetLastErrorCode(ENOENT);
    return -1;
  }
  if (Joined.IsEmpty()) {
    Joined.Add('.');
  }
  Joined.Add(0);
#if QUARNEL_PLATFORM_LINUX
  // One call for the whole way, refusing any link and any step out of Folder. A sandbox may
  // forbid the call and an older kernel lack it; the way is then taken a name at a time.
  if (bTryBeneathCall && bBeneathCallWorks.load(std::memory_order_relaxed) &&
      Joined.Num() <= PATH_MAX) {
    open_how How{};
    How.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    How.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long Descriptor = syscall(SYS_openat2, Folder, Joined.GetData(), &How, sizeof(How));
    if (Descriptor >= 0) {
      return static_cast<int>(Descriptor);
    }
    const int32 Code = GetLastErrorCode();
    if (Code == ENOSYS || Code == EPERM) {
      bBeneathCallWorks.store(false, std::memory_order_relaxed);
    } else if (Code != E2BIG && Code != EAGAIN) {
      // ELOOP for a link on the way, as the per-name path gives it.
      return -1;
    }
  }
#endif
  if (Names.IsEmpty()) {
    return openat(Folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  int Current = Folder;
  for (const FWideString& Name : Names) {
    const FSystemName System(Name.Text());
    const int Next = OpenOneFolder(Current, System.Get());
    const int32 Code = GetLastErrorCode();
    if (Current != Folder) {
      close(Current);
    }
    if (Next < 0) {
      SetLastErrorCode(Code);
      return -1;
    }
    Current = Next;
  }
  return Current;
}

std::unique_ptr<IOpenFolder> FPhysicalFileLayer::OpenFolder(const TCHAR* Path) {
  const FSystemPath System(Path, true);
  const int Descriptor = open(System.Get(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (Descriptor < 0) {
    return nullptr;
  }
  return std::make_unique<FPosixOpenFolder>(Descriptor);
}

std::unique_ptr<IOpenFolder> FPhysicalFileLayer::OpenFolderAt(IOpenFolder& Folder,
                                                              const TArray<FWideString>& Names) {
  const int Descriptor = OpenFolderBeneath(FPosixOpenFolder::Of(Folder), Names, true);
  if (Descriptor < 0) {
    return nullptr;
  }
  return std::make_unique<FPosixOpenFolder>(Descriptor);
}

bool FPhysicalFileLayer::CreateFolderAt(IOpenFolder& Folder, const TCHAR* Name) {
  const FSystemName System(Name);
  return mkdirat(FPosixOpenFolder::Of(Folder), System.Get(), 0777) == 0 ||
         GetLastErrorCode() == EEXIST;
}

bool FPhysicalFileLayer::VisitFolderAt(IOpenFolder& Folder, FFolderEntryVisitFunction Visit) {
  // The folder's own descriptor may find names only; a listing needs one that may read it.
  const int Descriptor =
      openat(FPosixOpenFolder::Of(Folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return ListDescriptor(Descriptor, [&](const dirent* Found, int Listing) {
    const FWideString Name =
        DecodeByteName(Found->d_name, static_cast<int32>(strlen(Found->d_name)));
    return Visit(Name.Text(), KindOf(Found, Listing));
  });
}

std::unique_ptr<IOpenFile> FPhysicalFileLayer::OpenForReadAt(IOpenFolder& Folder,
                                                             const TCHAR* Name) {
  const FSystemName System(Name);
  return OpenReadable(FPosixOpenFolder::Of(Folder), System.Get(), O_NOFOLLOW);
}

std::unique_ptr<IOpenFile> FPhysicalFileLayer::CreateNewFileAt(IOpenFolder& Folder,
                                                               const TCHAR* Name) {
  const FSystemName System(Name);
  return CreateNew(FPosixOpenFolder::Of(Folder), System.Get());
}

std::unique_ptr<IOpenFile> FPhysicalFileLayer::CreateUnnamedFileAt(IOpenFolder& Folder) {
  FPosixOpenFolder& Open = static_cast<FPosixOpenFolder&>(Folder);
  // A file system that cannot make one (vfat, some network and FUSE ones) says so once per folder.
  if (Open.bUnnamedRefused.load(std::memory_order_relaxed)) {
    SetLastErrorCode(EOPNOTSUPP);
    return nullptr;
  }
  const int Descriptor =
      openat(Open.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (Descriptor < 0) {
    const int32 Code = GetLastErrorCode();
    if (Code == EOPNOTSUPP || Code == EISDIR || Code == EINVAL) {
      Open.bUnnamedRefused.store(true, std::memory_order_relaxed);
    }
    return nullptr;
  }
  struct stat Status {};
  if (fstat(Descriptor, &Status) != 0) {
    const int32 Code = GetLastErrorCode();
    close(Descriptor);
    SetLastErrorCode(Code);
    return nullptr;
  }
  return std::make_unique<FPosixOpenFile>(Descriptor, Status, true);
}

bool FPhysicalFileLayer::PlaceFileAt(IOpenFolder& Folder, const TCHAR* Destination,
                                     const TCHAR* Source) {
  const FSystemName To(Destination);
  const FSystemName From(Source);
  const int Descriptor = FPosixOpenFolder::Of(Folder);
  return PlaceEntry(Descriptor, From.Get(), Descriptor, To.Get());
}

bool FPhysicalFileLayer::ReplaceFileAt(IOpenFolder& Folder, const TCHAR* Destination,
                                       const TCHAR* Source) {
  const FSystemName To(Destination);
  const FSystemName From(Source);
  const int Descriptor = FPosixOpenFolder::Of(Folder);
  return ReplaceEntry(Descriptor, From.Get(), Descriptor, To.Get());
}

bool FPhysicalFileLayer::DeleteFileAt(IOpenFolder& Folder, const TCHAR* Name) {
  const FSystemName System(Name);
  return DeleteEntry(FPosixOpenFolder::Of(Folder), System.Get());
}

FEntryInfo FPhysicalFileLayer::QueryEntryInfoAt(IOpenFolder& Folder, const TCHAR* Name) {
  const FSystemName System(Name);
  return QueryInfo(FPosixOpenFolder::Of(Folder), System.Get());
}

bool FPhysicalFileLayer::QueryEntryIdentityAt(IOpenFolder& Folder, const TCHAR* Name,
                                              FEntryIdentity& Identity) {
  const FSystemName System(Name);
  struct stat Status {};
  if (fstatat(FPosixOpenFolder::Of(Folder), System.Get(), &Status, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  Identity.bIsLink = S_ISLNK(Status.st_mode);
  Identity.Device = Status.st_dev;
  Identity.Node = Status.st_ino;
  return true;
}

bool FPhysicalFileLayer::QueryFolderIdentity(IOpenFolder& Folder, FEntryIdentity& Identity) {
  struct stat Status {};
  if (fstat(FPosixOpenFolder::Of(Folder), &Status) != 0) {
    return false;
  }
  Identity.bIsLink = false;
  Identity.Device = Status.st_dev;
  Identity.Node = Status.st_ino;
  return true;
}

bool FPhysicalFileLayer::FlushOpenFolder(IOpenFolder& Folder) {
  return FlushFolder(FPosixOpenFolder::Of(Folder), ".");
}

FWideString FPhysicalFileLayer::ResolveFolderPath(IOpenFolder& Folder) {
  return ResolveDescriptor(FPosixOpenFolder::Of(Folder));
}

bool FPhysicalFileLayer::ResolveLinkAt(IOpenFolder& Folder, const TCHAR* Name, FWideString& Target,
                                       EEntryKind& Kind, FEntryIdentity& Identity) {
  const FSystemName System(Name);
  // Followed to its end by the system itself; only what it leads to is opened, and only to be
  // looked at (O_PATH reads nothing).
  const int Descriptor = openat(FPosixOpenFolder::Of(Folder), System.Get(), O_PATH | O_CLOEXEC);
  if (Descriptor < 0) {
    return false;
  }
  struct stat Status {};
  const bool bKnown = fstat(Descriptor, &Status) == 0;
  Target = bKnown ? ResolveDescriptor(Descriptor) : FWideString();
  close(Descriptor);
  if (Target.IsEmpty()) {
    return false;
  }
  Kind = S_ISDIR(Status.st_mode)   ? EEntryKind::Folder
         : S_ISREG(Status.st_mode) ? EEntryKind::File
                                   : EEntryKind::Special;
  Identity.bIsLink = false;
  Identity.Device = Status.st_dev;
  Identity.Node = Status.st_ino;
  return true;
}
