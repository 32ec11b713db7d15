// The physical layer's Windows side: drive letters and '\\', long paths, devices, sharing,
// attributes, names that differ only in case, and junctions and symbolic links in open folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../PhysicalFileLayerFixture.h"
#include "FileContents.h"
#include "Windows/ExactPath.h"
#include "Windows/ScopedHandle.h"
#include "Windows/WideCall.h"
#include "Windows/WineHost.h"
// After windows.h, whose types it uses.
#include <winioctl.h>
#include "files/LastErrorCode.h"
#include "files/PendingFileTable.h"
#include "paths/BaseFolder.h"
#include "paths/Paths.h"

namespace {

std::u16string Backslashed(std::u16string Text) {
  for (char16_t& Char : Text) {
    Char = Char == u'/' ? u'\\' : Char;
  }
  return Text;
}

std::filesystem::path AsPath(const FWideString& Path) {
  return std::filesystem::path(AsWideCall(Path.Text()));
}

DWORD AttributesOf(const FWideString& Path) {
  return GetFileAttributesW(AsWideCall(Path.Text()));
}

bool IsReparsePoint(const FWideString& Path) {
  const DWORD Attributes = AttributesOf(Path);
  return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

TArray<FWideString> Way(std::initializer_list<const char16_t*> Texts) {
  TArray<FWideString> Names;
  for (const char16_t* Text : Texts) {
    Names.Emplace(Text);
  }
  return Names;
}

// A symbolic link at Link to Target; false where the system made none that it reports as one.
bool MakeSymbolicLink(const FWideString& Link, const FWideString& Target, DWORD Flags) {
  const std::u16string Text = Backslashed(Target.Text());
  return CreateSymbolicLinkW(AsWideCall(Link.Text()), AsWideCall(Text.c_str()),
                             Flags | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
         IsReparsePoint(Link);
}

// A junction at Link to the folder Target: an empty folder given a mount point's reparse data.
// False where the system made none that it reports as one.
bool MakeJunction(const FWideString& Link, const FWideString& Target) {
  if (!CreateDirectoryW(AsWideCall(Link.Text()), nullptr)) {
    return false;
  }
  const std::u16string Print = Backslashed(Target.Text());
  const std::u16string Substitute = u"\\??\\" + Print;
  // The reparse data: tag, length, reserved; then each name's offset and length in bytes, and
  // both names, each with its terminator.
  const WORD SubstituteBytes = static_cast<WORD>(Substitute.size() * sizeof(char16_t));
  const WORD PrintBytes = static_cast<WORD>(Print.size() * sizeof(char16_t));
  const WORD Names = static_cast<WORD>(SubstituteBytes + PrintBytes + 2 * sizeof(char16_t));
  struct FHeader {
    DWORD Tag;
    WORD DataLength;
    WORD Reserved;
    WORD SubstituteOffset;
    WORD SubstituteLength;
    WORD PrintOffset;
    WORD PrintLength;
  };
  const FHeader Header{IO_REPARSE_TAG_MOUNT_POINT,
                       static_cast<WORD>(8 + Names),
                       0,
                       0,
                       SubstituteBytes,
                       static_cast<WORD>(SubstituteBytes + sizeof(char16_t)),
                       PrintBytes};
  std::vector<uint8> Data(sizeof(Header) + Names, 0);
  memcpy(Data.data(), &Header, sizeof(Header));
  memcpy(Data.data() + sizeof(Header), Substitute.c_str(), SubstituteBytes);
  memcpy(Data.data() + sizeof(Header) + Header.PrintOffset, Print.c_str(), PrintBytes);
  const FScopedHandle Folder(
      CreateFileW(AsWideCall(Link.Text()), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  DWORD Returned = 0;
  return Folder.IsValid() &&
         DeviceIoControl(Folder.Get(), FSCTL_SET_REPARSE_POINT, Data.data(),
                         static_cast<DWORD>(Data.size()), nullptr, 0, &Returned, nullptr) &&
         IsReparsePoint(Link);
}

}  // namespace

// Every path reaches the system in the \\?\ form, at any length, so that Win32 takes each name
// exactly as given; the path rules have done the "." and ".." work before.
TEST_F(PhysicalFileLayerTest, MakeSystemPath) {
  const std::u16string Base = Backslashed(GetBaseFolder());
  // What one leading '/' stands for: the root of the current folder's drive.
  wchar_t Root[MAX_PATH] = {};
  ASSERT_GT(GetFullPathNameW(L"\\", MAX_PATH, Root, nullptr), 0u);
  const std::u16string DriveRoot = FromWideCall(Root);
  const std::u16string Name257(257, u'x');
  struct FCase {
    std::u16string Path;
    bool bFolder;
    std::u16string Expected;
  };
  const FCase Cases[] = {
      {u"a.bin", false, u"\\\\?\\" + Base + u"a.bin"},
      {u"C:/a//b\\c/", true, u"\\\\?\\C:\\a\\b\\c"},
      {u"C:/a//b\\c/", false, u"\\\\?\\C:\\a\\b\\c\\"},
      {u"C:/", true, u"\\\\?\\C:\\"},
      {u"C:/" + Name257, false, u"\\\\?\\C:\\" + Name257},
      {u"//srv//share/x", false, u"\\\\?\\UNC\\srv\\share\\x"},
      {u"\\\\srv\\share\\..\\x", false, u"\\\\?\\UNC\\srv\\share\\x"},
      {u"C:\\..\\x", false, u"\\\\?\\C:\\x"},
      {u"C:/dir/out.txt. ", false, u"\\\\?\\C:\\dir\\out.txt. "},
      {u"C:/dir/NUL", false, u"\\\\?\\C:\\dir\\NUL"},
      {u"C:/dir/.", false, u"\\\\?\\C:\\dir"},
      {u"C:/dir/./", true, u"\\\\?\\C:\\dir"},
      {u"/x/y", false, u"\\\\?\\" + DriveRoot + u"x\\y"},
      // Given in either form, the prefix is taken for what it stands for.
      {u"\\\\?\\C:\\a\\..\\b", false, u"\\\\?\\C:\\b"},
      {u"\\\\.\\C:\\a", false, u"\\\\?\\C:\\a"},
      {u"//?/unc/srv/share/../x", false, u"\\\\?\\UNC\\srv\\share\\x"},
      {u"\\\\.\\NUL", false, u"\\\\?\\NUL"},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    const FWideString System = FPhysicalFileLayer::MakeSystemPath(C.Path.c_str(), C.bFolder);
    EXPECT_EQ(Utf8Text(System), Utf8Text(C.Expected.c_str()));
  }
}

// A device answers only to its device path (\\.\NUL): it is neither read as a file nor replaced.
// Its name in a folder is one that Windows cannot hold, never made there.
TEST_F(PhysicalFileLayerTest, DevicesAreNoFiles) {
  WriteFileText(Temp / "new.bin", "N");
  for (const FWideString& Device : {FWideString(u"\\\\.\\NUL"), FWideString(u"\\\\.\\CON"),
                                    At("NUL"), At("nul.txt"), At("CON")}) {
    SCOPED_TRACE(Utf8Text(Device));
    EXPECT_FALSE(Layer.OpenForRead(Device.Text(), false));
    EXPECT_FALSE(Layer.ReplaceOneFile(Device.Text(), At("new.bin").Text()));
    EXPECT_EQ(ReadFileText(Temp / "new.bin"), "N");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Temp.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

// Names that Windows cannot hold, made by another system (WSL, an archive), are found, listed and
// read exactly; the layer never makes one, nor renames a file to one.
TEST_F(PhysicalFileLayerTest, NamesWindowsCannotHoldAreFoundNeverMade) {
  std::filesystem::create_directories(Temp / "dir");
  const std::filesystem::path Dir = ExactPath(Temp / "dir");
  const char* const Made[] = {"con", "report.qh ", "report.qh."};
  for (const char* Name : Made) {
    WriteFileText(Dir / Name, Name);
  }
  std::filesystem::create_directory(Dir / "prn");
  WriteFileText(Temp / "dir/plain.bin", "p");
  const std::unique_ptr<IOpenFolder> Folder = Layer.OpenFolder(At("dir").Text());
  ASSERT_TRUE(Folder);
  std::vector<std::string> Listed;
  EXPECT_TRUE(Layer.VisitFolderAt(*Folder, [&](const TCHAR* Name, EEntryKind) {
    Listed.push_back(Utf8Text(Name));
    return true;
  }));
  std::sort(Listed.begin(), Listed.end());
  EXPECT_EQ(Listed,
            (std::vector<std::string>{"con", "plain.bin", "prn", "report.qh ", "report.qh."}));
  for (const char* Name : Made) {
    SCOPED_TRACE(Name);
    const std::unique_ptr<IOpenFile> File = Layer.OpenForReadAt(*Folder, WideText(Name).Text());
    ASSERT_TRUE(File);
    EXPECT_EQ(File->FileLength(), static_cast<int64>(strlen(Name)));
    EXPECT_FALSE(Layer.PlaceFileAt(*Folder, u"x.", u"plain.bin"));
    EXPECT_FALSE(Layer.ReplaceFileAt(*Folder, WideText(Name).Text(), u"plain.bin"));
  }
  EXPECT_TRUE(Layer.CreateFolderAt(*Folder, u"prn"));
  for (const char16_t* Name : {u"new.", u"new ", u"aux", u"lpt1.log"}) {
    SCOPED_TRACE(Utf8Text(Name));
    SetLastErrorCode(0);
    EXPECT_FALSE(Layer.CreateFolderAt(*Folder, Name));
    EXPECT_EQ(GetLastErrorCode(), ERROR_INVALID_NAME);
    EXPECT_FALSE(Layer.CreateNewFileAt(*Folder, Name));
    EXPECT_FALSE(Layer.OpenForWrite(JoinPaths(At("dir"), FWideString(Name)).Text(), false, false));
  }
  EXPECT_EQ(ReadFileText(Temp / "dir/plain.bin"), "p");
  EXPECT_EQ(Listed.size(),
            static_cast<size_t>(std::distance(std::filesystem::directory_iterator(Dir),
                                              std::filesystem::directory_iterator())));
}

// Another holder that does not share deletion keeps the file from being deleted or replaced.
TEST_F(PhysicalFileLayerTest, FileHeldWithoutDeleteSharing) {
  WriteFileText(Temp / "held.bin", "H");
  WriteFileText(Temp / "new.bin", "N");
  FScopedHandle Holder(CreateFileW(AsWideCall(At("held.bin").Text()), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(Holder.IsValid());
  EXPECT_FALSE(Layer.DeleteOneFile(At("held.bin").Text()));
  EXPECT_FALSE(Layer.ReplaceOneFile(At("held.bin").Text(), At("new.bin").Text()));
  EXPECT_EQ(ReadFileText(Temp / "held.bin"), "H");
  EXPECT_EQ(ReadFileText(Temp / "new.bin"), "N");
  Holder.Close();
  EXPECT_TRUE(Layer.ReplaceOneFile(At("held.bin").Text(), At("new.bin").Text()));
  EXPECT_EQ(ReadFileText(Temp / "held.bin"), "N");
}

// An input is read with delete sharing: the rename of an output over it may take it while it is
// still open. A file another handle holds for writing is still refused unless writing is shared.
TEST_F(PhysicalFileLayerTest, ReadersShareDeletionNotWriting) {
  WriteFileText(Temp / "in.bin", "old");
  const auto OpenOther = [&](DWORD Access) {
    return FScopedHandle(CreateFileW(AsWideCall(At("in.bin").Text()), Access,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  };
  std::unique_ptr<IOpenFile> Reader = Layer.OpenForRead(At("in.bin").Text(), false);
  ASSERT_TRUE(Reader);
  EXPECT_TRUE(OpenOther(DELETE).IsValid());
  EXPECT_FALSE(OpenOther(GENERIC_WRITE).IsValid());
  Reader.reset();
  const FScopedHandle Writer = OpenOther(GENERIC_WRITE);
  ASSERT_TRUE(Writer.IsValid());
  EXPECT_FALSE(Layer.OpenForRead(At("in.bin").Text(), false));
  EXPECT_TRUE(Layer.OpenForRead(At("in.bin").Text(), true));
}

// What the delete sharing is for: an output renamed over its input while the input is open.
TEST_F(PhysicalFileLayerTest, InputOpenForReadingIsReplaced) {
  if (IsWine()) {
    GTEST_SKIP() << "Wine replaces no file that any handle has open, whatever its sharing";
  }
  WriteFileText(Temp / "in.bin", "old");
  WriteFileText(Temp / "new.bin", "new");
  std::unique_ptr<IOpenFile> Reader = Layer.OpenForRead(At("in.bin").Text(), false);
  ASSERT_TRUE(Reader);
  EXPECT_TRUE(Layer.ReplaceOneFile(At("in.bin").Text(), At("new.bin").Text()));
  Reader.reset();
  EXPECT_EQ(ReadFileText(Temp / "in.bin"), "new");
}

// The console control handler runs on a thread of its own while the writer still holds the file.
TEST_F(PhysicalFileLayerTest, NewFileIsRemovedWhileItsWriterHoldsIt) {
  const std::unique_ptr<IOpenFolder> Folder = Layer.OpenFolder(At("").Text());
  ASSERT_TRUE(Folder);
  std::unique_ptr<IOpenFile> File = Layer.CreateNewFileAt(*Folder, u"staged.tmp");
  ASSERT_TRUE(File);
  const int32 Slot = FPendingFileTable::Publish(*Folder, u"staged.tmp");
  ASSERT_GE(Slot, 0);
  EXPECT_TRUE(File->WriteBytes(reinterpret_cast<const uint8*>("secret"), 6));
  FPendingFileTable::RemoveAll();
  FPendingFileTable::Clear(Slot);
  File.reset();
  EXPECT_FALSE(std::filesystem::exists(Temp / "staged.tmp"));
}

// A replacement keeps the attributes the replaced file had; without one it gets the plain ones.
TEST_F(PhysicalFileLayerTest, SetAccessLikeKeepsAttributes) {
  WriteFileText(Temp / "model.bin", "m");
  ASSERT_TRUE(SetFileAttributesW(AsWideCall(At("model.bin").Text()),
                                 FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  struct FCase {
    const char* Model;
    bool bHidden;
  };
  for (const FCase& C : {FCase{"model.bin", true}, FCase{"missing.bin", false}}) {
    SCOPED_TRACE(C.Model);
    const FEntryInfo Model = Layer.QueryEntryInfo(At(C.Model).Text());
    std::unique_ptr<IOpenFile> File = Layer.CreateNewFile(At("new.bin").Text());
    ASSERT_TRUE(File);
    EXPECT_TRUE(File->SetAccessLike(Model));
    File.reset();
    EXPECT_EQ((AttributesOf(At("new.bin")) & FILE_ATTRIBUTE_HIDDEN) != 0, C.bHidden);
    SetFileAttributesW(AsWideCall(At("new.bin").Text()), FILE_ATTRIBUTE_NORMAL);
    std::filesystem::remove(Temp / "new.bin");
  }
}

// One file answers to every letter case of its name, and the system keeps the case it was made in.
TEST_F(PhysicalFileLayerTest, NamesDifferingOnlyInCase) {
  WriteFileText(Temp / "Mixed.bin", "12345");
  WriteFileText(Temp / "other.bin", "o");
  EXPECT_TRUE(Layer.IsFilePresent(At("MIXED.BIN").Text()));
  EXPECT_EQ(Layer.QueryFileSize(At("mixed.bin").Text()), 5);
  EXPECT_EQ(NamePart(Layer.GetPathAsStored(At("MIXED.bin").Text())), FWideString(u"Mixed.bin"));
  EXPECT_FALSE(Layer.MoveOneFile(At("mIxEd.BiN").Text(), At("other.bin").Text()));
  EXPECT_FALSE(Layer.CreateNewFile(At("MIXED.BIN").Text()));
  EXPECT_TRUE(IsEntryExistsCode(GetLastErrorCode()));
  EXPECT_TRUE(Layer.DeleteOneFile(At("MIXED.BIN").Text()));
  EXPECT_FALSE(std::filesystem::exists(Temp / "Mixed.bin"));
}

// Past 260 code units every operation still reaches the file, through the prefix.
TEST_F(PhysicalFileLayerTest, PathsLongerThan260) {
  FWideString Folder =
      At(std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(100, 'c'));
  const FWideString File = JoinPaths(Folder, FWideString(u"f.bin"));
  ASSERT_GT(File.Length(), 300);
  EXPECT_TRUE(Layer.CreateFolderTree(Folder.Text()));
  EXPECT_TRUE(Layer.FolderExists(Folder.Text()));
  std::unique_ptr<IOpenFile> Writer = Layer.OpenForWrite(File.Text(), false, false);
  ASSERT_TRUE(Writer);
  EXPECT_TRUE(Writer->WriteBytes(reinterpret_cast<const uint8*>("long"), 4));
  Writer.reset();
  EXPECT_EQ(Layer.QueryFileSize(File.Text()), 4);
  uint8 Bytes[4] = {};
  std::unique_ptr<IOpenFile> Reader = Layer.OpenForRead(File.Text(), false);
  ASSERT_TRUE(Reader);
  EXPECT_TRUE(Reader->ReadBytes(Bytes, 4));
  Reader.reset();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(Bytes), 4), "long");
  int32 Visits = 0;
  EXPECT_TRUE(Layer.VisitFolder(Folder.Text(), [&](const TCHAR* Path, bool) {
    EXPECT_EQ(FWideString(Path), File);
    return ++Visits > 0;
  }));
  EXPECT_EQ(Visits, 1);
  EXPECT_TRUE(Layer.RemoveFolderTree(At(std::string(100, 'a')).Text()));
  EXPECT_FALSE(std::filesystem::exists(Temp / std::string(100, 'a')));
}

// Drive-letter paths in either separator, and mixed, name the same file.
TEST_F(PhysicalFileLayerTest, DriveLetterPathsInEitherSeparator) {
  WriteFileText(Temp / "f.bin", "123");
  const std::string Generic = (Temp / "f.bin").generic_string();
  const std::string Native = (Temp / "f.bin").string();
  ASSERT_EQ(Native[1], ':');
  const std::string Mixed = Temp.Path().generic_string() + "\\f.bin";
  for (const std::string& Path : {Generic, Native, Mixed}) {
    SCOPED_TRACE(Path);
    EXPECT_EQ(Layer.QueryFileSize(WideText(Path).Text()), 3);
    EXPECT_EQ(Utf8Text(Layer.GetPathAsStored(WideText(Path).Text())), Generic);
  }
}

// A name in an open folder is one name: a '\\' would reach another folder and a ':' a file's
// stream, so neither is ever found, made or published.
TEST_F(PhysicalFileLayerTest, OpenFolderNamesHoldNoSeparatorOrColon) {
  std::filesystem::create_directories(Temp / "dir/sub/deeper");
  WriteFileText(Temp / "dir/file.bin", "bytes");
  const std::unique_ptr<IOpenFolder> Folder = Layer.OpenFolder(At("dir").Text());
  ASSERT_TRUE(Folder);
  for (const char16_t* Name : {u"sub\\deeper", u"..\\dir", u"file.bin:stream", u"C:"}) {
    SCOPED_TRACE(Utf8Text(Name));
    EXPECT_FALSE(Layer.OpenFolderAt(*Folder, Way({Name})));
    EXPECT_FALSE(Layer.OpenForReadAt(*Folder, Name));
    EXPECT_FALSE(Layer.CreateNewFileAt(*Folder, Name));
    EXPECT_FALSE(Layer.CreateFolderAt(*Folder, Name));
    EXPECT_FALSE(Layer.QueryEntryInfoAt(*Folder, Name).bIsValid);
    EXPECT_EQ(FPendingFileTable::Publish(*Folder, Name), -1);
  }
  EXPECT_EQ(ReadFileText(Temp / "dir/file.bin"), "bytes");
}

// The open folder's handle shares all but deletion: the folder cannot be renamed away while it
// is open, and names inside it come and go as ever.
TEST_F(PhysicalFileLayerTest, OpenFolderStaysWhereItsPathSays) {
  std::filesystem::create_directories(Temp / "dir/sub");
  WriteFileText(Temp / "dir/sub/a.bin", "a");
  const FWideString Sub = At("dir/sub");
  const FWideString Moved = At("dir/moved");
  std::unique_ptr<IOpenFolder> Dir = Layer.OpenFolder(At("dir").Text());
  ASSERT_TRUE(Dir);
  std::unique_ptr<IOpenFolder> Opened = Layer.OpenFolderAt(*Dir, Way({u"sub"}));
  ASSERT_TRUE(Opened);
  EXPECT_FALSE(MoveFileW(AsWideCall(Sub.Text()), AsWideCall(Moved.Text())));
  EXPECT_TRUE(Layer.CreateFolderAt(*Opened, u"new"));
  EXPECT_TRUE(Layer.PlaceFileAt(*Opened, u"b.bin", u"a.bin"));
  EXPECT_TRUE(Layer.DeleteFileAt(*Opened, u"b.bin"));
  EXPECT_TRUE(RemoveDirectoryW(AsWideCall(At("dir/sub/new").Text())));
  Opened.reset();
  EXPECT_TRUE(MoveFileW(AsWideCall(Sub.Text()), AsWideCall(Moved.Text())));
}

// Junctions and symbolic links are reparse points: listed as links, never opened as a folder on
// the way down (the code says a link), never read, and resolved to where they lead. Wine 8 makes
// neither (CreateSymbolicLinkW does nothing, FSCTL_SET_REPARSE_POINT is not supported) but tells
// the host's symbolic links to folders as reparse points, seen in their attributes only; there
// are no host links elsewhere. A row that cannot be planted is passed over, and the test then
// says it skipped them.
TEST_F(PhysicalFileLayerTest, ReparsePointsInAnOpenFolder) {
  std::filesystem::create_directories(Temp / "dir/sub");
  WriteFileText(Temp / "dir/sub/file.bin", "x");
  const FWideString Sub = At("dir/sub");
  const FWideString File = At("dir/sub/file.bin");
  struct FCase {
    const char16_t* Name;
    bool (*Plant)(const FWideString& Link, const FWideString& Sub, const FWideString& File);
    EEntryKind Kind;
    // Removed through the host, as Wine's calls cannot remove it (and its folder then stays).
    bool bHost;
  };
  const FCase Cases[] = {
      {u"junction",
       [](const FWideString& Link, const FWideString& Sub, const FWideString&) {
         return MakeJunction(Link, Sub);
       },
       EEntryKind::Folder, false},
      {u"folder-link",
       [](const FWideString& Link, const FWideString& Sub, const FWideString&) {
         return MakeSymbolicLink(Link, Sub, SYMBOLIC_LINK_FLAG_DIRECTORY);
       },
       EEntryKind::Folder, false},
      {u"file-link",
       [](const FWideString& Link, const FWideString&, const FWideString& File) {
         return MakeSymbolicLink(Link, File, 0);
       },
       EEntryKind::File, false},
      {u"host-folder-link",
       [](const FWideString& Link, const FWideString& Sub, const FWideString&) {
         return StartOnHost("/bin/ln", {"-s", HostName(AsPath(Sub)), HostName(AsPath(Link))}) &&
                Eventually([&] { return IsReparsePoint(Link); });
       },
       EEntryKind::Folder, true},
  };
  const std::unique_ptr<IOpenFolder> Folder = Layer.OpenFolder(At("dir").Text());
  ASSERT_TRUE(Folder);
  const std::unique_ptr<IOpenFolder> Opened = Layer.OpenFolderAt(*Folder, Way({u"sub"}));
  ASSERT_TRUE(Opened);
  const FWideString Resolved = Layer.ResolveFolderPath(*Opened);
  FEntryIdentity SubIdentity;
  FEntryIdentity FileIdentity;
  ASSERT_TRUE(Layer.QueryFolderIdentity(*Opened, SubIdentity));
  ASSERT_TRUE(Layer.QueryEntryIdentityAt(*Opened, u"file.bin", FileIdentity));
  // Returns early on a failed assertion, so that the row's host link is still removed.
  const auto CheckLink = [&](const FCase& C) {
    EEntryKind Listed = EEntryKind::Special;
    EXPECT_TRUE(Layer.VisitFolderAt(*Folder, [&](const TCHAR* Name, EEntryKind Kind) {
      Listed = FWideString(Name) == FWideString(C.Name) ? Kind : Listed;
      return true;
    }));
    EXPECT_EQ(Listed, EEntryKind::Link);
    for (const TArray<FWideString>& Names : {Way({C.Name}), Way({C.Name, u"file.bin"})}) {
      SetLastErrorCode(0);
      EXPECT_FALSE(Layer.OpenFolderAt(*Folder, Names));
      EXPECT_TRUE(IsLinkCode(GetLastErrorCode())) << GetLastErrorCode();
    }
    EXPECT_FALSE(Layer.OpenForReadAt(*Folder, C.Name));
    EXPECT_TRUE(Layer.QueryEntryInfoAt(*Folder, C.Name).bIsLink);
    FEntryIdentity Own;
    ASSERT_TRUE(Layer.QueryEntryIdentityAt(*Folder, C.Name, Own));
    EXPECT_TRUE(Own.bIsLink);

    FWideString Target;
    EEntryKind Kind = EEntryKind::Special;
    FEntryIdentity Identity;
    ASSERT_TRUE(Layer.ResolveLinkAt(*Folder, C.Name, Target, Kind, Identity));
    const bool bFolder = C.Kind == EEntryKind::Folder;
    EXPECT_EQ(Utf8Text(Target),
              Utf8Text(bFolder ? Resolved : JoinPaths(Resolved, FWideString(u"file.bin"))));
    EXPECT_EQ(Kind, C.Kind);
    const FEntryIdentity& Expected = bFolder ? SubIdentity : FileIdentity;
    EXPECT_TRUE(Identity.Device == Expected.Device && Identity.Node == Expected.Node);
  };
  std::string Unplanted;
  for (const FCase& C : Cases) {
    SCOPED_TRACE(Utf8Text(C.Name));
    const FWideString Link = JoinPaths(At("dir"), FWideString(C.Name));
    if (C.Plant(Link, Sub, File)) {
      CheckLink(C);
    } else {
      Unplanted += " " + Utf8Text(C.Name);
    }
    if (C.bHost && StartOnHost("/bin/rm", {"-f", HostName(AsPath(Link))})) {
      EXPECT_TRUE(Eventually([&] { return AttributesOf(Link) == INVALID_FILE_ATTRIBUTES; }));
    }
  }
  if (!Unplanted.empty()) {
    GTEST_SKIP() << "the system made no reparse point for:" << Unplanted;
  }
}
