// The physical layer's Windows side: drive letters and '\\', long paths, devices, sharing,
// attributes and names that differ only in case.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../PhysicalFileLayerFixture.h"
#include "FileContents.h"
#include "Windows/ScopedHandle.h"
#include "Windows/WideCall.h"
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

DWORD AttributesOf(const FWideString& Path) {
  return GetFileAttributesW(AsWideCall(Path.Text()));
}

}  // namespace

TEST_F(PhysicalFileLayerTest, MakeSystemPath) {
  const std::u16string Base = Backslashed(GetBaseFolder());
  // "C:\" and the name: 260 code units in all pass as they are, one more takes the prefix.
  const std::u16string Name257(257, u'x');
  const std::u16string Share249(249, u'y');
  struct FCase {
    std::u16string Path;
    bool bFolder;
    std::u16string Expected;
  };
  const FCase Cases[] = {
      {u"a.bin", false, Base + u"a.bin"},
      {u"C:/a//b\\c/", true, u"C:\\a\\b\\c"},
      {u"C:/a//b\\c/", false, u"C:\\a\\b\\c\\"},
      {u"C:/", true, u"C:\\"},
      {u"//srv//share/x", false, u"\\\\srv\\share\\x"},
      {u"C:/" + Name257, false, u"C:\\" + Name257},
      {u"C:/" + Name257 + u"x", false, u"\\\\?\\C:\\" + Name257 + u"x"},
      {u"//srv/share/" + Share249, false, u"\\\\?\\UNC\\srv\\share\\" + Share249},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    const FWideString System = FPhysicalFileLayer::MakeSystemPath(C.Path.c_str(), C.bFolder);
    EXPECT_EQ(std::u16string(System.Text()), C.Expected);
  }
}

// A device answers to its name in any folder, and is neither read as a file nor replaced.
TEST_F(PhysicalFileLayerTest, DevicesAreNoFiles) {
  WriteFileText(Temp / "new.bin", "N");
  for (const char* Device : {"NUL", "nul", "CON"}) {
    SCOPED_TRACE(Device);
    EXPECT_FALSE(Layer.OpenForRead(At(Device).Text(), false));
    EXPECT_FALSE(Layer.ReplaceOneFile(At(Device).Text(), At("new.bin").Text()));
    EXPECT_EQ(ReadFileText(Temp / "new.bin"), "N");
  }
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

// The console control handler runs on a thread of its own while the writer still holds the file.
TEST_F(PhysicalFileLayerTest, NewFileIsRemovedWhileItsWriterHoldsIt) {
  std::unique_ptr<IOpenFile> File = Layer.CreateNewFile(At("staged.tmp").Text());
  ASSERT_TRUE(File);
  const int32 Slot = FPendingFileTable::Publish(At("staged.tmp").Text());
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
