// The physical file layer over the Windows file calls: wide system paths with '\\' separators and
// the long-path prefix where needed, positioned reads and writes through an OVERLAPPED record.
#include "../MappedViewInternal.h"
#include "Windows/ScopedHandle.h"
#include "Windows/WideCall.h"
#include "Windows/WindowsHeaders.h"
#include "containers/Array.h"
#include "files/LastErrorCode.h"
#include "files/PhysicalFileLayer.h"
#include "paths/Paths.h"

namespace {

// Longer system paths need the \\?\ prefix, which lifts the limit to 32767 code units.
constexpr int32 LongestPlainPath = 260;

static_assert(FILE_ATTRIBUTE_DIRECTORY == 0x10 && FILE_ATTRIBUTE_READONLY == 1 &&
                  FILE_ATTRIBUTE_NORMAL == 0x80,
              "attribute values");
static_assert(OPEN_EXISTING == 3 && OPEN_ALWAYS == 4 && CREATE_ALWAYS == 2 && CREATE_NEW == 1,
              "creation values");

// The system path of Path, held for the duration of one call.
class FSystemPath {
 public:
  FSystemPath(const TCHAR* Path, bool bFolder)
      : Text(FPhysicalFileLayer::MakeSystemPath(Path, bFolder)) {}
  const wchar_t* Get() const { return AsWideCall(Text.Text()); }

 private:
  FWideString Text;
};

FDateTicks TicksFromFileTime(const FILETIME& Time) {
  SYSTEMTIME Fields{};
  if (!FileTimeToSystemTime(&Time, &Fields)) {
    return FDateTicks{};
  }
  return FDateTicks::FromCalendar(Fields.wYear, Fields.wMonth, Fields.wDay, Fields.wHour,
                                  Fields.wMinute, Fields.wSecond);
}

FEntryInfo EntryInfoFrom(DWORD Attributes, const FILETIME& Created, const FILETIME& Accessed,
                         const FILETIME& Modified, DWORD SizeHigh, DWORD SizeLow) {
  FEntryInfo Info;
  Info.CreatedAt = TicksFromFileTime(Created);
  Info.AccessedAt = TicksFromFileTime(Accessed);
  Info.ModifiedAt = TicksFromFileTime(Modified);
  const bool bFolder = (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  Info.Size = bFolder ? -1 : static_cast<int64>((static_cast<uint64>(SizeHigh) << 32) | SizeLow);
  Info.bIsFolder = bFolder;
  Info.bIsReadOnly = (Attributes & FILE_ATTRIBUTE_READONLY) != 0;
  Info.bIsLink = (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  Info.Attributes = Attributes;
  Info.bIsValid = true;
  return Info;
}

bool QueryAttributeData(const TCHAR* Path, WIN32_FILE_ATTRIBUTE_DATA& Data) {
  const FSystemPath System(Path, false);
  return GetFileAttributesExW(System.Get(), GetFileExInfoStandard, &Data) != 0;
}

// A console, the null device, a pipe: what answers to a name but is no file on a disk.
bool IsDevice(HANDLE File) {
  return GetFileType(File) != FILE_TYPE_DISK;
}

// Opens what Path names, following links, to ask about the entry itself.
FScopedHandle OpenEntry(const TCHAR* Path, bool bFolder, DWORD Access) {
  const FSystemPath System(Path, bFolder);
  return FScopedHandle(CreateFileW(System.Get(), Access,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// Whether Path names a device; asked through a handle that is closed again at once, as an open
// handle would keep the entry from being replaced.
bool IsDeviceName(const TCHAR* Path) {
  const FScopedHandle Entry = OpenEntry(Path, false, 0);
  return Entry.IsValid() && IsDevice(Entry.Get());
}

// The system keeps a read-only file from being written or deleted, except under Wine run as
// root, whose files are host files that root may change whatever their bits say. The layer says
// it first, so its rule holds everywhere. Sets the last error code when it refuses.
bool IsReadOnlyFile(const FSystemPath& System) {
  const DWORD Attributes = GetFileAttributesW(System.Get());
  if (Attributes == INVALID_FILE_ATTRIBUTES ||
      (Attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) !=
          FILE_ATTRIBUTE_READONLY) {
    return false;
  }
  SetLastErrorCode(ERROR_ACCESS_DENIED);
  return true;
}

class FWindowsOpenFile final : public IOpenFile {
 public:
  explicit FWindowsOpenFile(FScopedHandle&& InHandle) : Handle(std::move(InHandle)) {
    LARGE_INTEGER Length{};
    if (GetFileSizeEx(Handle.Get(), &Length)) {
      Size = Length.QuadPart;
    }
  }

  int64 FilePosition() override { return Position; }

  bool SetPosition(int64 Offset) override {
    Position = Offset;
    Record.Offset = static_cast<DWORD>(static_cast<uint64>(Offset));
    Record.OffsetHigh = static_cast<DWORD>(static_cast<uint64>(Offset) >> 32);
    return true;
  }

  bool SetPositionFromEnd(int64 Offset) override { return SetPosition(Size + Offset); }

  bool ReadBytes(uint8* Destination, int64 Count) override {
    return TransferAll(Destination, Count, false, [this](uint8* Bytes, DWORD Chunk, DWORD& Moved) {
      return ReadFile(Handle.Get(), Bytes, Chunk, &Moved, &Record);
    });
  }

  bool WriteBytes(const uint8* Source, int64 Count) override {
    return TransferAll(Source, Count, true, [this](const uint8* Bytes, DWORD Chunk, DWORD& Moved) {
      return WriteFile(Handle.Get(), Bytes, Chunk, &Moved, &Record);
    });
  }

  bool FlushToDisk(bool bFull) override { return FlushFileBuffers(Handle.Get()) != 0; }

  bool CutToLength(int64 Length) override {
    SetPosition(Length);
    LONG High = static_cast<LONG>(Record.OffsetHigh);
    if (SetFilePointer(Handle.Get(), static_cast<LONG>(Record.Offset), &High, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR) {
      return false;
    }
    if (!SetEndOfFile(Handle.Get())) {
      return false;
    }
    LARGE_INTEGER NewSize{};
    if (GetFileSizeEx(Handle.Get(), &NewSize)) {
      Size = NewSize.QuadPart;
    }
    return true;
  }

  int64 FileLength() override { return Size; }

  // Access here is the folder's inherited one; what the replaced file had of its own are its
  // attributes (hidden, system, archive and the like), which the new file takes over.
  bool SetAccessLike(const FEntryInfo& Replaced) override {
    if (!Replaced.bIsValid) {
      return true;
    }
    constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    FILE_BASIC_INFO Basic{};
    // Zero times are left as they are.
    Basic.FileAttributes = Replaced.Attributes & Kept;
    if (Basic.FileAttributes == 0) {
      Basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    }
    return SetFileInformationByHandle(Handle.Get(), FileBasicInfo, &Basic, sizeof(Basic)) != 0;
  }

 private:
  // Moves Count bytes at the position in chunks of at most 4 GiB - 1; a call that moves fewer
  // bytes than asked (the end of the file for a read) fails the transfer, with the position
  // advanced by what moved. A handle opened for overlapped transfers finishes each call here.
  template <typename BytePointer, typename CallFunction>
  bool TransferAll(BytePointer Bytes, int64 Count, bool bWriting, CallFunction&& Call) {
    do {
      const DWORD Chunk = static_cast<DWORD>(Count < 0xFFFFFFFF ? Count : 0xFFFFFFFF);
      DWORD Moved = 0;
      if (!Call(Bytes, Chunk, Moved)) {
        if (GetLastError() != ERROR_IO_PENDING ||
            !GetOverlappedResult(Handle.Get(), &Record, &Moved, TRUE)) {
          return false;
        }
      }
      SetPosition(Position + Moved);
      Bytes += Moved;
      Count -= Moved;
      if (bWriting && Position > Size) {
        Size = Position;
      }
      if (Moved < Chunk) {
        return false;
      }
    } while (Count > 0);
    return true;
  }

  FScopedHandle Handle;
  OVERLAPPED Record{};
  int64 Position = 0;
  int64 Size = 0;
};

class FWindowsMappedRegion final : public IMappedRegion {
 public:
  FWindowsMappedRegion(void* InView, const uint8* InData, int64 InLength)
      : View(InView), Data(InData), Length(InLength) {}
  ~FWindowsMappedRegion() override { UnmapViewOfFile(View); }

  const uint8* GetData() const override { return Data; }
  int64 GetLength() const override { return Length; }

 private:
  void* View;
  const uint8* Data;
  int64 Length;
};

class FWindowsMappedFile final : public IMappedFile {
 public:
  FWindowsMappedFile(FScopedHandle&& InFile, FScopedHandle&& InMapping, int64 InSize)
      : File(std::move(InFile)), Mapping(std::move(InMapping)), Size(InSize) {}

  int64 GetFileSize() const override { return Size; }

  std::unique_ptr<IMappedRegion> MapRegion(int64 Offset, int64 Length) override {
    FMappedView Plan;
    if (!FMappedView::Plan(Size, Offset, Length, Plan)) {
      return nullptr;
    }
    void* View = MapViewOfFile(Mapping.Get(), FILE_MAP_READ,
                               static_cast<DWORD>(static_cast<uint64>(Plan.Start) >> 32),
                               static_cast<DWORD>(Plan.Start), static_cast<SIZE_T>(Plan.Length));
    if (View == nullptr) {
      return nullptr;
    }
    const uint8* Data = static_cast<const uint8*>(View) + Plan.RegionOffset;
    return std::make_unique<FWindowsMappedRegion>(View, Data, Plan.RegionLength);
  }

 private:
  FScopedHandle File;
  FScopedHandle Mapping;
  int64 Size;
};

// Opens Path for reading. Only files on a disk can be read this way: a reader goes by the size
// and reads at positions, and a console or a pipe has neither. A folder does not open without
// backup semantics.
std::unique_ptr<IOpenFile> OpenReadable(const TCHAR* Path, bool bAllowWrite, DWORD Flags) {
  const FSystemPath System(Path, false);
  FScopedHandle File(CreateFileW(System.Get(), GENERIC_READ,
                                 FILE_SHARE_READ | (bAllowWrite ? FILE_SHARE_WRITE : 0), nullptr,
                                 OPEN_EXISTING, Flags, nullptr));
  if (!File.IsValid()) {
    return nullptr;
  }
  if (IsDevice(File.Get())) {
    SetLastErrorCode(ERROR_INVALID_FUNCTION);
    return nullptr;
  }
  return std::make_unique<FWindowsOpenFile>(std::move(File));
}

}  // namespace

FWideString FPhysicalFileLayer::MakeSystemPath(const TCHAR* Path, bool bFolder) {
  FWideString System = MakeFullPath(Path ? Path : u"");
  if (bFolder) {
    NormalizeFolderPath(System);
  }
  const bool bNetwork = System.Length() >= 2 && System[0] == u'/' && System[1] == u'/';
  SquashSlashRuns(System);
  FWideString Result(bNetwork ? u"\\" : u"");
  Result += System;
  Result.ReplaceAll(u"/", u"\\");
  if (Result.Length() <= LongestPlainPath) {
    return Result;
  }
  // \\server\share\... becomes \\?\UNC\server\share\...
  FWideString Long(bNetwork ? u"\\\\?\\UNC" : u"\\\\?\\");
  Long += bNetwork ? FWideString(Result.Text() + 1) : Result;
  return Long;
}

bool FPhysicalFileLayer::IsFilePresent(const TCHAR* Path) {
  const FSystemPath System(Path, false);
  const DWORD Attributes = GetFileAttributesW(System.Get());
  return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int64 FPhysicalFileLayer::QueryFileSize(const TCHAR* Path) {
  WIN32_FILE_ATTRIBUTE_DATA Data{};
  if (!QueryAttributeData(Path, Data) || (Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return -1;
  }
  return static_cast<int64>((static_cast<uint64>(Data.nFileSizeHigh) << 32) | Data.nFileSizeLow);
}

bool FPhysicalFileLayer::DeleteOneFile(const TCHAR* Path) {
  const FSystemPath System(Path, false);
  return !IsReadOnlyFile(System) && DeleteFileW(System.Get()) != 0;
}

bool FPhysicalFileLayer::IsFileReadOnly(const TCHAR* Path) {
  const FSystemPath System(Path, false);
  const DWORD Attributes = GetFileAttributesW(System.Get());
  return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool FPhysicalFileLayer::MoveOneFile(const TCHAR* Destination, const TCHAR* Source) {
  const FSystemPath To(Destination, false);
  const FSystemPath From(Source, false);
  return MoveFileW(From.Get(), To.Get()) != 0;
}

bool FPhysicalFileLayer::ReplaceOneFile(const TCHAR* Destination, const TCHAR* Source) {
  const FSystemPath To(Destination, false);
  const FSystemPath From(Source, false);
  // MoveFileExW replaces neither a folder nor a read-only file; said here before it is asked, as
  // the other systems' layer does. A device (NUL, CON) opens like a file and is never replaced.
  const DWORD Attributes = GetFileAttributesW(To.Get());
  if (Attributes != INVALID_FILE_ATTRIBUTES &&
      (Attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    SetLastErrorCode(ERROR_ACCESS_DENIED);
    return false;
  }
  if (IsDeviceName(Destination)) {
    SetLastErrorCode(ERROR_ACCESS_DENIED);
    return false;
  }
  return MoveFileExW(From.Get(), To.Get(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool FPhysicalFileLayer::SetFileReadOnly(const TCHAR* Path, bool bReadOnly) {
  const FSystemPath System(Path, false);
  return SetFileAttributesW(System.Get(),
                            bReadOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL) != 0;
}

FDateTicks FPhysicalFileLayer::GetModifiedTime(const TCHAR* Path) {
  WIN32_FILE_ATTRIBUTE_DATA Data{};
  return QueryAttributeData(Path, Data) ? TicksFromFileTime(Data.ftLastWriteTime) : FDateTicks{};
}

void FPhysicalFileLayer::SetModifiedTime(const TCHAR* Path, FDateTicks Time) {
  int32 Year = 0;
  int32 Month = 0;
  int32 Day = 0;
  int32 Hour = 0;
  int32 Minute = 0;
  int32 Second = 0;
  Time.ToCalendar(Year, Month, Day, Hour, Minute, Second);
  SYSTEMTIME Fields{};
  Fields.wYear = static_cast<WORD>(Year);
  Fields.wMonth = static_cast<WORD>(Month);
  Fields.wDay = static_cast<WORD>(Day);
  Fields.wHour = static_cast<WORD>(Hour);
  Fields.wMinute = static_cast<WORD>(Minute);
  Fields.wSecond = static_cast<WORD>(Second);
  FILETIME Modified{};
  if (!SystemTimeToFileTime(&Fields, &Modified)) {
    return;
  }
  const FSystemPath System(Path, false);
  const FScopedHandle File(CreateFileW(System.Get(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                       nullptr, OPEN_EXISTING,
                                       FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL, nullptr));
  if (File.IsValid()) {
    SetFileTime(File.Get(), nullptr, nullptr, &Modified);
  }
}

FDateTicks FPhysicalFileLayer::GetAccessedTime(const TCHAR* Path) {
  WIN32_FILE_ATTRIBUTE_DATA Data{};
  return QueryAttributeData(Path, Data) ? TicksFromFileTime(Data.ftLastAccessTime) : FDateTicks{};
}

FWideString FPhysicalFileLayer::GetPathAsStored(const TCHAR* Path) {
  const FWideString System = MakeSystemPath(Path, false);
  FWideString Stored = System;
  const FScopedHandle File(CreateFileW(AsWideCall(System.Text()), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
  if (File.IsValid()) {
    TArray<TCHAR> Buffer;
    DWORD Size = MAX_PATH;
    for (;;) {
      Buffer.SetNumUninitialized(static_cast<int32>(Size));
      const DWORD Needed =
          GetFinalPathNameByHandleW(File.Get(), AsWideCall(Buffer.GetData()), Size, 0);
      if (Needed == 0) {
        break;
      }
      // Too small: the answer is the size needed, terminator included.
      if (Needed < Size) {
        Stored = FWideString(Buffer.GetData(), static_cast<int32>(Needed));
        break;
      }
      Size = Needed;
    }
  }
  FWideString Result;
  if (Stored.HasPrefix(u"\\\\?\\UNC\\")) {
    Result = FWideString(u"\\\\");
    Result += FWideString(Stored.Text() + 8);
  } else if (Stored.HasPrefix(u"\\\\?\\")) {
    Result = FWideString(Stored.Text() + 4);
  } else {
    Result = Stored;
  }
  UseForwardSlashes(Result);
  return Result;
}

std::unique_ptr<IOpenFile> FPhysicalFileLayer::OpenForRead(const TCHAR* Path, bool bAllowWrite) {
  return OpenReadable(Path, bAllowWrite, FILE_ATTRIBUTE_NORMAL);
}

std::unique_ptr<IOpenFile> FPhysicalFileLayer::OpenForReadUnbuffered(const TCHAR* Path,
                                                                     bool bAllowWrite) {
  return OpenReadable(Path, bAllowWrite, FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL);
}

std::unique_ptr<IOpenFile> FPhysicalFileLayer::OpenForWrite(const TCHAR* Path, bool bAppend,
                                                            bool bAllowRead) {
  const FSystemPath System(Path, false);
  if (IsReadOnlyFile(System)) {
    return nullptr;
  }
  FScopedHandle File(CreateFileW(System.Get(), GENERIC_WRITE | (bAllowRead ? GENERIC_READ : 0),
                                 bAllowRead ? FILE_SHARE_READ : 0, nullptr,
                                 bAppend ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr));
  if (!File.IsValid()) {
    return nullptr;
  }
  auto Opened = std::make_unique<FWindowsOpenFile>(std::move(File));
  if (bAppend) {
    Opened->SetPositionFromEnd(0);
  }
  return Opened;
}

std::unique_ptr<IOpenFile> FPhysicalFileLayer::CreateNewFile(const TCHAR* Path) {
  const FSystemPath System(Path, false);
  // CREATE_NEW refuses any existing name, a link even when it dangles. Delete sharing lets the
  // console control handler remove the file while its writer still holds it.
  FScopedHandle File(CreateFileW(System.Get(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!File.IsValid()) {
    return nullptr;
  }
  return std::make_unique<FWindowsOpenFile>(std::move(File));
}

bool FPhysicalFileLayer::FlushFolderToDisk(const TCHAR* Path) {
  if (!FolderExists(Path)) {
    if (GetLastErrorCode() == NO_ERROR) {
      SetLastErrorCode(ERROR_DIRECTORY);
    }
    return false;
  }
  const FScopedHandle Folder = OpenEntry(Path, true, GENERIC_WRITE);
  return Folder.IsValid() && FlushFileBuffers(Folder.Get()) != 0;
}

bool FPhysicalFileLayer::FolderExists(const TCHAR* Path) {
  if (Path == nullptr || Path[0] == 0) {
    return true;
  }
  const FSystemPath System(Path, true);
  const DWORD Attributes = GetFileAttributesW(System.Get());
  return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FPhysicalFileLayer::CreateOneFolder(const TCHAR* Path) {
  const FSystemPath System(Path, true);
  return CreateDirectoryW(System.Get(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool FPhysicalFileLayer::RemoveOneFolder(const TCHAR* Path) {
  const FSystemPath System(Path, true);
  RemoveDirectoryW(System.Get());
  const int32 Code = GetLastErrorCode();
  if (FolderExists(Path)) {
    SetLastErrorCode(Code);
    return false;
  }
  return true;
}

FEntryInfo FPhysicalFileLayer::QueryEntryInfo(const TCHAR* Path) {
  WIN32_FILE_ATTRIBUTE_DATA Data{};
  if (!QueryAttributeData(Path, Data)) {
    return FEntryInfo{};
  }
  return EntryInfoFrom(Data.dwFileAttributes, Data.ftCreationTime, Data.ftLastAccessTime,
                       Data.ftLastWriteTime, Data.nFileSizeHigh, Data.nFileSizeLow);
}

bool FPhysicalFileLayer::QueryEntryIdentity(const TCHAR* Path, FEntryIdentity& Identity) {
  const FSystemPath System(Path, true);
  const DWORD Attributes = GetFileAttributesW(System.Get());
  if (Attributes == INVALID_FILE_ATTRIBUTES) {
    return false;
  }
  const FScopedHandle Entry = OpenEntry(Path, true, 0);
  BY_HANDLE_FILE_INFORMATION Information{};
  if (!Entry.IsValid() || !GetFileInformationByHandle(Entry.Get(), &Information)) {
    return false;
  }
  Identity.bIsLink = (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  Identity.Device = Information.dwVolumeSerialNumber;
  Identity.Node =
      (static_cast<uint64>(Information.nFileIndexHigh) << 32) | Information.nFileIndexLow;
  return true;
}

namespace {

// Lists Folder, calling Entry(path, find data) for each name but "." and ".."; stops when Entry
// returns false. False when the folder cannot be listed or Entry stopped.
template <typename EntryFunction>
bool ListFolder(const TCHAR* Folder, EntryFunction&& Entry) {
  FWideString Pattern(Folder);
  JoinPath(Pattern, u"*.*");
  const FSystemPath System(Pattern.Text(), false);
  WIN32_FIND_DATAW Found{};
  const HANDLE Search = FindFirstFileW(System.Get(), &Found);
  if (Search == INVALID_HANDLE_VALUE) {
    return false;
  }
  bool bGoOn = true;
  do {
    const TCHAR* Name = FromWideCall(Found.cFileName);
    const bool bDots = Name[0] == u'.' && (Name[1] == 0 || (Name[1] == u'.' && Name[2] == 0));
    if (!bDots) {
      FWideString Path(Folder);
      JoinPath(Path, Name);
      bGoOn = Entry(Path, Found);
    }
  } while (bGoOn && FindNextFileW(Search, &Found));
  FindClose(Search);
  return bGoOn;
}

}  // namespace

bool FPhysicalFileLayer::VisitFolder(const TCHAR* Folder, IFolderVisitor& Visitor) {
  return ListFolder(Folder, [&](const FWideString& Path, const WIN32_FIND_DATAW& Found) {
    return Visitor.Visit(Path.Text(), (Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  });
}

bool FPhysicalFileLayer::VisitFolderWithInfo(const TCHAR* Folder, IFolderInfoVisitor& Visitor) {
  return ListFolder(Folder, [&](const FWideString& Path, const WIN32_FIND_DATAW& Found) {
    const FEntryInfo Info =
        EntryInfoFrom(Found.dwFileAttributes, Found.ftCreationTime, Found.ftLastAccessTime,
                      Found.ftLastWriteTime, Found.nFileSizeHigh, Found.nFileSizeLow);
    return Visitor.Visit(Path.Text(), Info);
  });
}

std::unique_ptr<IMappedFile> FPhysicalFileLayer::OpenMapped(const TCHAR* Path) {
  const int64 Size = QueryFileSize(Path);
  if (Size <= 0) {
    return nullptr;
  }
  const FSystemPath System(Path, false);
  FScopedHandle File(CreateFileW(System.Get(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!File.IsValid()) {
    return nullptr;
  }
  FScopedHandle Mapping(CreateFileMappingW(File.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!Mapping.IsValid()) {
    return nullptr;
  }
  return std::make_unique<FWindowsMappedFile>(std::move(File), std::move(Mapping), Size);
}
