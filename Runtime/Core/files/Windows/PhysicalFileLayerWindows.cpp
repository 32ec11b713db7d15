// The physical file layer over the Windows file calls: wide system paths with '\\' separators,
// always in the \\?\ form, positioned reads and writes through an OVERLAPPED record.
// The path operations and their forms for names in an open folder share one implementation each,
// taking the system path.
#include "../MappedViewInternal.h"
#include "OpenFolderWindowsInternal.h"
#include "Windows/ScopedHandle.h"
#include "Windows/WideCall.h"
#include "Windows/WindowsHeaders.h"
#include "containers/Array.h"
#include "files/FileNameRules.h"
#include "files/LastErrorCode.h"
#include "files/PhysicalFileLayer.h"
#include "paths/Paths.h"
#include "strings/TextCompare.h"

namespace {

static_assert(FILE_ATTRIBUTE_DIRECTORY == 0x10 && FILE_ATTRIBUTE_READONLY == 1 &&
                  FILE_ATTRIBUTE_NORMAL == 0x80,
              "attribute values");
static_assert(OPEN_EXISTING == 3 && OPEN_ALWAYS == 4 && CREATE_ALWAYS == 2 && CREATE_NEW == 1,
              "creation values");

// The system path of Path, or of Name in an open folder, held for the duration of one call. A
// Name that is not one name gives "", which every call refuses.
class FSystemPath {
 public:
  FSystemPath(const TCHAR* Path, bool bFolder)
      : Text(FPhysicalFileLayer::MakeSystemPath(Path, bFolder)) {}
  FSystemPath(IOpenFolder& Folder, const TCHAR* Name)
      : Text(FWindowsOpenFolder::Of(Folder).MakeSystemPathOf(Name)) {}
  const wchar_t* Get() const { return AsWideCall(Text.Text()); }
  // The last name: what follows the last '\\'.
  const TCHAR* Name() const {
    int32 Start = Text.Length();
    while (Start > 0 && Text[Start - 1] != u'\\') {
      --Start;
    }
    return Text.Text() + Start;
  }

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

bool QueryAttributeData(const FSystemPath& System, WIN32_FILE_ATTRIBUTE_DATA& Data) {
  return GetFileAttributesExW(System.Get(), GetFileExInfoStandard, &Data) != 0;
}

bool QueryAttributeData(const TCHAR* Path, WIN32_FILE_ATTRIBUTE_DATA& Data) {
  return QueryAttributeData(FSystemPath(Path, false), Data);
}

// A console, the null device, a pipe: what answers to a name but is no file on a disk.
bool IsDevice(HANDLE File) {
  return GetFileType(File) != FILE_TYPE_DISK;
}

// Opens what System names to ask about the entry itself: what a link leads to, or with
// FILE_FLAG_OPEN_REPARSE_POINT in Flags the link.
FScopedHandle OpenEntry(const FSystemPath& System, DWORD Access, DWORD Flags = 0) {
  return FScopedHandle(CreateFileW(System.Get(), Access,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | Flags, nullptr));
}

// Whether System names a device; asked through a handle that is closed again at once, as an open
// handle would keep the entry from being replaced.
bool IsDeviceName(const FSystemPath& System) {
  const FScopedHandle Entry = OpenEntry(System, 0);
  return Entry.IsValid() && IsDevice(Entry.Get());
}

// Attributes of what Handle has open; INVALID_FILE_ATTRIBUTES when the system cannot tell.
DWORD AttributesOf(HANDLE Handle, BY_HANDLE_FILE_INFORMATION& Information) {
  return GetFileInformationByHandle(Handle, &Information) ? Information.dwFileAttributes
                                                          : INVALID_FILE_ATTRIBUTES;
}

// A junction or a symbolic link (or another reparse point, which no call here tells apart).
bool IsReparsePoint(DWORD Attributes) {
  return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Whether the name System ends in is a reparse point. Where a link is refused it is asked before
// the name is opened as itself, and the handle after, as the name may change in between. Wine
// tells the host's symbolic links as reparse points only here: its handles show what they lead
// to.
bool IsLinkName(const FSystemPath& System) {
  return IsReparsePoint(GetFileAttributesW(System.Get()));
}

// Sets the code IsLinkCode recognises; null, for the caller to return.
std::nullptr_t RefuseLink() {
  SetLastErrorCode(ERROR_STOPPED_ON_SYMLINK);
  return nullptr;
}

// Volume serial number and file index: what the system tells entries apart by.
FEntryIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& Information) {
  FEntryIdentity Identity;
  Identity.Device = Information.dwVolumeSerialNumber;
  Identity.Node =
      (static_cast<uint64>(Information.nFileIndexHigh) << 32) | Information.nFileIndexLow;
  return Identity;
}

// Who the entry at System is, opened with Flags (see OpenEntry); told a link when its name is a
// reparse point, whatever was opened.
bool QueryIdentity(const FSystemPath& System, DWORD Flags, FEntryIdentity& Identity) {
  const DWORD Attributes = GetFileAttributesW(System.Get());
  if (Attributes == INVALID_FILE_ATTRIBUTES) {
    return false;
  }
  const FScopedHandle Entry = OpenEntry(System, 0, Flags);
  BY_HANDLE_FILE_INFORMATION Information{};
  if (!Entry.IsValid() || AttributesOf(Entry.Get(), Information) == INVALID_FILE_ATTRIBUTES) {
    return false;
  }
  Identity = IdentityFrom(Information);
  Identity.bIsLink = IsReparsePoint(Attributes);
  return true;
}

// The path the system resolves Handle to, as GetFinalPathNameByHandleW gives it; empty when it
// cannot tell.
FWideString QueryFinalPath(HANDLE Handle) {
  TArray<TCHAR> Buffer;
  DWORD Size = MAX_PATH;
  for (;;) {
    Buffer.SetNumUninitialized(static_cast<int32>(Size));
    const DWORD Needed = GetFinalPathNameByHandleW(Handle, AsWideCall(Buffer.GetData()), Size, 0);
    if (Needed == 0) {
      return FWideString();
    }
    // Too small: the answer is the size needed, terminator included.
    if (Needed < Size) {
      return FWideString(Buffer.GetData(), static_cast<int32>(Needed));
    }
    Size = Needed;
  }
}

// A system path as the runtime writes paths: without the \\?\ or \\?\UNC\ prefix, '/'
// separators.
FWideString AsRuntimePath(const FWideString& System) {
  FWideString Result;
  if (System.HasPrefix(u"\\\\?\\UNC\\")) {
    Result = FWideString(u"\\\\");
    Result += FWideString(System.Text() + 8);
  } else if (System.HasPrefix(u"\\\\?\\")) {
    Result = FWideString(System.Text() + 4);
  } else {
    Result = System;
  }
  UseForwardSlashes(Result);
  return Result;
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

  // Windows makes no file without a name; its files to be named later are marked instead.
  bool LinkInto(IOpenFolder& Folder, const TCHAR* Name) override {
    SetLastErrorCode(ERROR_NOT_SUPPORTED);
    return false;
  }

  bool SetDeleteOnClose(bool bDelete) override {
    FILE_DISPOSITION_INFO Disposition{};
    Disposition.DeleteFile = bDelete ? TRUE : FALSE;
    return SetFileInformationByHandle(Handle.Get(), FileDispositionInfo, &Disposition,
                                      sizeof(Disposition)) != 0;
  }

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

// Opens System for reading. Only files on a disk can be read this way: a reader goes by the size
// and reads at positions, and a console or a pipe has neither. A folder does not open without
// backup semantics. With FILE_FLAG_OPEN_REPARSE_POINT in Flags a link is opened as itself, and
// refused. Delete sharing lets an output be renamed over its own input while the input is read;
// writers are shared with only when bAllowWrite says so.
std::unique_ptr<IOpenFile> OpenReadable(const FSystemPath& System, bool bAllowWrite, DWORD Flags) {
  const bool bRefuseLink = (Flags & FILE_FLAG_OPEN_REPARSE_POINT) != 0;
  if (bRefuseLink && IsLinkName(System)) {
    return RefuseLink();
  }
  FScopedHandle File(
      CreateFileW(System.Get(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_DELETE | (bAllowWrite ? FILE_SHARE_WRITE : 0),
                  nullptr, OPEN_EXISTING, Flags, nullptr));
  if (!File.IsValid()) {
    return nullptr;
  }
  if (IsDevice(File.Get())) {
    SetLastErrorCode(ERROR_INVALID_FUNCTION);
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION Information{};
  if (bRefuseLink && IsReparsePoint(AttributesOf(File.Get(), Information))) {
    return RefuseLink();
  }
  return std::make_unique<FWindowsOpenFile>(std::move(File));
}

// Through \\?\ the system makes and renames to any name as given; a name Windows cannot hold (see
// FFileNameRules) is never given here, only found. Sets the last error code when it refuses.
bool RefuseName(const FSystemPath& System) {
  if (FFileNameRules::IsAllowed(System.Name())) {
    return false;
  }
  SetLastErrorCode(ERROR_INVALID_NAME);
  return true;
}

std::unique_ptr<IOpenFile> CreateNew(const FSystemPath& System) {
  if (RefuseName(System)) {
    return nullptr;
  }
  // CREATE_NEW refuses any existing name, a link even when it dangles. Delete sharing lets the
  // console control handler remove the file while its writer still holds it, and DELETE access
  // lets the writer mark it to go when it is closed (SetDeleteOnClose).
  FScopedHandle File(CreateFileW(System.Get(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!File.IsValid()) {
    return nullptr;
  }
  return std::make_unique<FWindowsOpenFile>(std::move(File));
}

// MoveFileW never replaces.
bool PlaceEntry(const FSystemPath& To, const FSystemPath& From) {
  return !RefuseName(To) && MoveFileW(From.Get(), To.Get()) != 0;
}

bool ReplaceEntry(const FSystemPath& To, const FSystemPath& From) {
  // MoveFileExW replaces neither a folder nor a read-only file; said here before it is asked, as
  // the other systems' layer does. A device (given as \\.\pipe\x, say) opens like a file and is
  // never replaced.
  if (RefuseName(To)) {
    return false;
  }
  const DWORD Attributes = GetFileAttributesW(To.Get());
  if (Attributes != INVALID_FILE_ATTRIBUTES &&
      (Attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    SetLastErrorCode(ERROR_ACCESS_DENIED);
    return false;
  }
  if (IsDeviceName(To)) {
    SetLastErrorCode(ERROR_ACCESS_DENIED);
    return false;
  }
  return MoveFileExW(From.Get(), To.Get(), MOVEFILE_REPLACE_EXISTING) != 0;
}

// A file held open for writing without delete sharing is kept by the system itself.
bool DeleteEntry(const FSystemPath& System) {
  return !IsReadOnlyFile(System) && DeleteFileW(System.Get()) != 0;
}

// A folder that is there already counts as made, whatever its name (see RefuseName).
bool CreateFolder(const FSystemPath& System) {
  const DWORD Attributes = GetFileAttributesW(System.Get());
  if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return true;
  }
  return !RefuseName(System) &&
         (CreateDirectoryW(System.Get(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS);
}

bool FlushFolder(const FSystemPath& System) {
  const FScopedHandle Folder = OpenEntry(System, GENERIC_WRITE);
  return Folder.IsValid() && FlushFileBuffers(Folder.Get()) != 0;
}

// The entry itself: a link is told, and described as itself.
FEntryInfo QueryInfo(const FSystemPath& System) {
  WIN32_FILE_ATTRIBUTE_DATA Data{};
  if (!QueryAttributeData(System, Data)) {
    return FEntryInfo{};
  }
  return EntryInfoFrom(Data.dwFileAttributes, Data.ftCreationTime, Data.ftLastAccessTime,
                       Data.ftLastWriteTime, Data.nFileSizeHigh, Data.nFileSizeLow);
}

}  // namespace

FWideString FPhysicalFileLayer::MakeSystemPath(const TCHAR* Path, bool bFolder) {
  FWideString Full = MakeFullPath(Path ? Path : u"");
  // One leading '/' is the root of the current folder's drive, which Win32 finds; the rest stays
  // as the rules left it.
  if (Full[0] == u'/' && !Full.HasPrefix(u"//")) {
    wchar_t Root[MAX_PATH] = {};
    const DWORD Length = GetFullPathNameW(L"\\", MAX_PATH, Root, nullptr);
    if (Length > 0 && Length < MAX_PATH) {
      FWideString Rooted(FromWideCall(Root));
      JoinPath(Rooted, Full.Text() + 1);
      return MakeSystemPath(Rooted.Text(), bFolder);
    }
  }
  // A "." left at the end names the folder it follows, as Win32 would take it.
  const bool bDotAtEnd =
      Full.Length() >= 2 && Full[Full.Length() - 1] == u'.' && Full[Full.Length() - 2] == u'/';
  if (bDotAtEnd) {
    Full = FWideString(Full.Text(), Full.Length() - 1);
  }
  if (bFolder || bDotAtEnd) {
    NormalizeFolderPath(Full);
  }
  // "//?/" and "//./" given by the user stand for the path that follows them ("UNC/" then a
  // share's), which gets the same prefix as every other.
  int32 Start = 0;
  bool bNetwork = false;
  if (Full.HasPrefix(u"//?/") || Full.HasPrefix(u"//./")) {
    bNetwork = CompareNoCaseN(Full.Text() + 4, u"UNC/", 4) == 0;
    Start = bNetwork ? 8 : 4;
  } else if (Full.HasPrefix(u"//")) {
    bNetwork = true;
    Start = 2;
  }
  FWideString Rest(Full.Text() + Start);
  SquashSlashRuns(Rest);
  Rest.ReplaceAll(u"/", u"\\");
  FWideString System(bNetwork ? u"\\\\?\\UNC\\" : u"\\\\?\\");
  System += Rest;
  return System;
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
  return DeleteEntry(FSystemPath(Path, false));
}

bool FPhysicalFileLayer::IsFileReadOnly(const TCHAR* Path) {
  const FSystemPath System(Path, false);
  const DWORD Attributes = GetFileAttributesW(System.Get());
  return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool FPhysicalFileLayer::MoveOneFile(const TCHAR* Destination, const TCHAR* Source) {
  return PlaceEntry(FSystemPath(Destination, false), FSystemPath(Source, false));
}

bool FPhysicalFileLayer::ReplaceOneFile(const TCHAR* Destination, const TCHAR* Source) {
  return ReplaceEntry(FSystemPath(Destination, false), FSystemPath(Source, false));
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
  const FScopedHandle File(CreateFileW(AsWideCall(System.Text()), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
  const FWideString Stored = File.IsValid() ? QueryFinalPath(File.Get()) : FWideString();
  return AsRuntimePath(Stored.IsEmpty() ? System : Stored);
}

std::unique_ptr<IOpenFile> FPhysicalFileLayer::OpenForRead(const TCHAR* Path, bool bAllowWrite) {
  return OpenReadable(FSystemPath(Path, false), bAllowWrite, FILE_ATTRIBUTE_NORMAL);
}

std::unique_ptr<IOpenFile> FPhysicalFileLayer::OpenForReadUnbuffered(const TCHAR* Path,
                                                                     bool bAllowWrite) {
  return OpenReadable(FSystemPath(Path, false), bAllowWrite,
                      FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL);
}

std::unique_ptr<IOpenFile> FPhysicalFileLayer::OpenForWrite(const TCHAR* Path, bool bAppend,
                                                            bool bAllowRead) {
  const FSystemPath System(Path, false);
  if (IsReadOnlyFile(System) || RefuseName(System)) {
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
  return CreateNew(FSystemPath(Path, false));
}

bool FPhysicalFileLayer::FlushFolderToDisk(const TCHAR* Path) {
  if (!FolderExists(Path)) {
    if (GetLastErrorCode() == NO_ERROR) {
      SetLastErrorCode(ERROR_DIRECTORY);
    }
    return false;
  }
  return FlushFolder(FSystemPath(Path, true));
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
  return CreateFolder(FSystemPath(Path, true));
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
  return QueryInfo(FSystemPath(Path, false));
}

bool FPhysicalFileLayer::QueryEntryIdentity(const TCHAR* Path, FEntryIdentity& Identity) {
  return QueryIdentity(FSystemPath(Path, true), 0, Identity);
}

namespace {

// Lists Folder, calling Entry(name, find data) for each name but "." and ".."; stops when Entry
// returns false. False when the folder cannot be listed or Entry stopped.
template <typename EntryFunction>
bool ListNames(const TCHAR* Folder, EntryFunction&& Entry) {
  FWideString Pattern(Folder);
  JoinPath(Pattern, u"*");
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
      bGoOn = Entry(Name, Found);
    }
  } while (bGoOn && FindNextFileW(Search, &Found));
  FindClose(Search);
  return bGoOn;
}

// As ListNames, with Folder joined to each name.
template <typename EntryFunction>
bool ListFolder(const TCHAR* Folder, EntryFunction&& Entry) {
  return ListNames(Folder, [&](const TCHAR* Name, const WIN32_FIND_DATAW& Found) {
    FWideString Path(Folder);
    JoinPath(Path, Name);
    return Entry(Path, Found);
  });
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

// Names in an open folder: each is joined to the folder's path, checked to be one name, and goes
// through the same implementation as the path operation. Where no link may be followed, a name
// that is a reparse point is refused (see IsLinkName).

FWideString FWindowsOpenFolder::PathOf(const TCHAR* Name) const {
  const bool bDots =
      Name != nullptr && Name[0] == u'.' && (Name[1] == 0 || (Name[1] == u'.' && Name[2] == 0));
  if (Name == nullptr || Name[0] == 0 || bDots) {
    return FWideString();
  }
  for (const TCHAR* Char = Name; *Char != 0; ++Char) {
    if (IsSeparator(*Char) || *Char == u':') {
      return FWideString();
    }
  }
  FWideString Joined(Path);
  JoinPath(Joined, Name);
  return Joined;
}

FWideString FWindowsOpenFolder::MakeSystemPathOf(const TCHAR* Name) const {
  const FWideString Joined = PathOf(Name);
  return Joined.IsEmpty() ? Joined : FPhysicalFileLayer::MakeSystemPath(Joined.Text(), false);
}

namespace {

// Opens the folder at Path (full, '/' separators) with a handle that keeps it in place (see
// FWindowsOpenFolder). Traversal is all the handle may do, which is what finding names in the
// folder needs anyway. With bRefuseLink a reparse point there is refused, asked of the name and of
// the handle opened as itself (see IsLinkName); otherwise it is followed. Anything but a folder is
// refused.
std::unique_ptr<FWindowsOpenFolder> OpenCheckedFolder(FWideString Path, bool bRefuseLink) {
  const FSystemPath System(Path.Text(), true);
  if (bRefuseLink && IsLinkName(System)) {
    return RefuseLink();
  }
  FScopedHandle Handle(CreateFileW(
      System.Get(), FILE_TRAVERSE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | (bRefuseLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr));
  if (!Handle.IsValid()) {
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION Information{};
  const DWORD Attributes = AttributesOf(Handle.Get(), Information);
  if (Attributes == INVALID_FILE_ATTRIBUTES) {
    return nullptr;
  }
  if (bRefuseLink && IsReparsePoint(Attributes)) {
    return RefuseLink();
  }
  if ((Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    SetLastErrorCode(ERROR_DIRECTORY);
    return nullptr;
  }
  return std::make_unique<FWindowsOpenFolder>(std::move(Path), std::move(Handle));
}

}  // namespace

std::unique_ptr<IOpenFolder> FPhysicalFileLayer::OpenFolder(const TCHAR* Path) {
  FWideString Full = MakeFullPath(Path ? Path : u"");
  NormalizeFolderPath(Full);
  return OpenCheckedFolder(std::move(Full), false);
}

std::unique_ptr<IOpenFolder> FPhysicalFileLayer::OpenFolderAt(IOpenFolder& Folder,
                                                              const TArray<FWideString>& Names) {
  const FWindowsOpenFolder& Start = FWindowsOpenFolder::Of(Folder);
  if (Names.IsEmpty()) {
    return OpenCheckedFolder(Start.GetPath(), false);
  }
  // Each folder stays open until the next is, so none on the way can be swapped meanwhile.
  std::unique_ptr<FWindowsOpenFolder> Opened;
  for (const FWideString& Name : Names) {
    FWideString Path = (Opened ? *Opened : Start).PathOf(Name.Text());
    if (Path.IsEmpty()) {
      SetLastErrorCode(ERROR_INVALID_NAME);
      return nullptr;
    }
    std::unique_ptr<FWindowsOpenFolder> Next = OpenCheckedFolder(std::move(Path), true);
    if (!Next) {
      return nullptr;
    }
    Opened = std::move(Next);
  }
  return Opened;
}

bool FPhysicalFileLayer::CreateFolderAt(IOpenFolder& Folder, const TCHAR* Name) {
  return CreateFolder(FSystemPath(Folder, Name));
}

bool FPhysicalFileLayer::VisitFolderAt(IOpenFolder& Folder, FFolderEntryVisitFunction Visit) {
  return ListNames(FWindowsOpenFolder::Of(Folder).GetPath().Text(),
                   [&](const TCHAR* Name, const WIN32_FIND_DATAW& Found) {
                     const DWORD Attributes = Found.dwFileAttributes;
                     return Visit(Name, IsReparsePoint(Attributes) ? EEntryKind::Link
                                        : (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                                            ? EEntryKind::Folder
                                            : EEntryKind::File);
                   });
}

std::unique_ptr<IOpenFile> FPhysicalFileLayer::OpenForReadAt(IOpenFolder& Folder,
                                                             const TCHAR* Name) {
  return OpenReadable(FSystemPath(Folder, Name), false,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
}

std::unique_ptr<IOpenFile> FPhysicalFileLayer::CreateNewFileAt(IOpenFolder& Folder,
                                                               const TCHAR* Name) {
  return CreateNew(FSystemPath(Folder, Name));
}

std::unique_ptr<IOpenFile> FPhysicalFileLayer::CreateUnnamedFileAt(IOpenFolder& Folder) {
  SetLastErrorCode(ERROR_NOT_SUPPORTED);
  return nullptr;
}

bool FPhysicalFileLayer::PlaceFileAt(IOpenFolder& Folder, const TCHAR* Destination,
                                     const TCHAR* Source) {
  return PlaceEntry(FSystemPath(Folder, Destination), FSystemPath(Folder, Source));
}

bool FPhysicalFileLayer::ReplaceFileAt(IOpenFolder& Folder, const TCHAR* Destination,
                                       const TCHAR* Source) {
  return ReplaceEntry(FSystemPath(Folder, Destination), FSystemPath(Folder, Source));
}

bool FPhysicalFileLayer::DeleteFileAt(IOpenFolder& Folder, const TCHAR* Name) {
  return DeleteEntry(FSystemPath(Folder, Name));
}

FEntryInfo FPhysicalFileLayer::QueryEntryInfoAt(IOpenFolder& Folder, const TCHAR* Name) {
  return QueryInfo(FSystemPath(Folder, Name));
}

bool FPhysicalFileLayer::QueryEntryIdentityAt(IOpenFolder& Folder, const TCHAR* Name,
                                              FEntryIdentity& Identity) {
  return QueryIdentity(FSystemPath(Folder, Name), FILE_FLAG_OPEN_REPARSE_POINT, Identity);
}

bool FPhysicalFileLayer::QueryFolderIdentity(IOpenFolder& Folder, FEntryIdentity& Identity) {
  BY_HANDLE_FILE_INFORMATION Information{};
  if (AttributesOf(FWindowsOpenFolder::Of(Folder).GetHandle(), Information) ==
      INVALID_FILE_ATTRIBUTES) {
    return false;
  }
  Identity = IdentityFrom(Information);
  return true;
}

bool FPhysicalFileLayer::FlushOpenFolder(IOpenFolder& Folder) {
  // The folder's own handle may only traverse; a flush needs one that may write.
  return FlushFolder(FSystemPath(FWindowsOpenFolder::Of(Folder).GetPath().Text(), true));
}

FWideString FPhysicalFileLayer::ResolveFolderPath(IOpenFolder& Folder) {
  const FWideString Final = QueryFinalPath(FWindowsOpenFolder::Of(Folder).GetHandle());
  return Final.IsEmpty() ? Final : AsRuntimePath(Final);
}

bool FPhysicalFileLayer::ResolveLinkAt(IOpenFolder& Folder, const TCHAR* Name, FWideString& Target,
                                       EEntryKind& Kind, FEntryIdentity& Identity) {
  // Followed to its end by the system itself; what it leads to is only looked at.
  const FScopedHandle Entry = OpenEntry(FSystemPath(Folder, Name), FILE_READ_ATTRIBUTES);
  if (!Entry.IsValid()) {
    return false;
  }
  BY_HANDLE_FILE_INFORMATION Information{};
  const DWORD Attributes = AttributesOf(Entry.Get(), Information);
  const FWideString Final = QueryFinalPath(Entry.Get());
  if (Attributes == INVALID_FILE_ATTRIBUTES || Final.IsEmpty()) {
    return false;
  }
  Target = AsRuntimePath(Final);
  Kind = (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EEntryKind::Folder
         : IsDevice(Entry.Get())                      ? EEntryKind::Special
                                                      : EEntryKind::File;
  Identity = IdentityFrom(Information);
  return true;
}
