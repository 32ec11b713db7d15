#include "StagedOutputInternal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FileContents.h"
#include "TempFolder.h"
#include "Utf8Text.h"

namespace {

void WriteText(FArchive& Writer, std::string Text) {
  Writer.SerializeBytes(Text.data(), static_cast<int64>(Text.size()));
}

}  // namespace

TEST(StagedOutputTest, WritesBesideTheOutputAndReplacesItAtOnce) {
  FTempFolder Temp;
  WriteFileText(Temp / "out.bin", "old");
  FStagedOutput Output(WideText((Temp / "out.bin").string()));
  std::unique_ptr<FArchive> Writer = Output.OpenWriter();
  ASSERT_TRUE(Writer);
  const std::string Staged = Utf8Text(Output.GetTemporaryPath());
  EXPECT_EQ(std::filesystem::path(Staged).parent_path(), Temp.Path());
  EXPECT_EQ(std::filesystem::path(Staged).filename().string()[0], '.');
  WriteText(*Writer, "new");
  ASSERT_TRUE(Writer->CloseArchive());
  Writer.reset();
  EXPECT_EQ(ReadFileText(Temp / "out.bin"), "old") << "nothing changes before PutInPlace";
  EXPECT_TRUE(Output.PutInPlace());
  EXPECT_EQ(ReadFileText(Temp / "out.bin"), "new");
  EXPECT_FALSE(std::filesystem::exists(Staged));
}

TEST(StagedOutputTest, DiscardLeavesTheOutputAsItWas) {
  FTempFolder Temp;
  WriteFileText(Temp / "out.bin", "old");
  FStagedOutput Output(WideText((Temp / "out.bin").string()));
  std::unique_ptr<FArchive> Writer = Output.OpenWriter();
  ASSERT_TRUE(Writer);
  WriteText(*Writer, "partial");
  Writer.reset();
  const std::string Staged = Utf8Text(Output.GetTemporaryPath());
  Output.Discard();
  EXPECT_FALSE(std::filesystem::exists(Staged));
  EXPECT_EQ(ReadFileText(Temp / "out.bin"), "old");
}

// Outputs of one folder, even of one path, never share a temporary file.
TEST(StagedOutputTest, TemporaryNamesAreUnique) {
  FTempFolder Temp;
  const FWideString Path = WideText((Temp / "out.bin").string());
  FStagedOutput First(Path);
  FStagedOutput Second(Path);
  std::unique_ptr<FArchive> FirstWriter = First.OpenWriter();
  std::unique_ptr<FArchive> SecondWriter = Second.OpenWriter();
  ASSERT_TRUE(FirstWriter && SecondWriter);
  EXPECT_NE(First.GetTemporaryPath(), Second.GetTemporaryPath());
  FirstWriter.reset();
  SecondWriter.reset();
  First.Discard();
  Second.Discard();
  EXPECT_TRUE(std::filesystem::is_empty(Temp.Path()));
}

// What opening the output itself would refuse is refused before anything is written.
TEST(StagedOutputTest, RefusesOutputsThatCouldNeverBeReplaced) {
  FTempFolder Temp;
  std::filesystem::create_directory(Temp / "folder");
  WriteFileText(Temp / "locked.bin", "L");
  std::filesystem::permissions(Temp / "locked.bin", std::filesystem::perms::owner_read);
  for (const std::string Name : {"folder", "locked.bin", "missing/"}) {
    SCOPED_TRACE(Name);
    FStagedOutput Output(WideText((Temp / "").string() + Name));
    EXPECT_FALSE(Output.OpenWriter());
  }
  EXPECT_FALSE(FStagedOutput(FWideString()).OpenWriter());
  EXPECT_EQ(ReadFileText(Temp / "locked.bin"), "L");
  EXPECT_FALSE(std::filesystem::exists(Temp / "missing"));
  EXPECT_TRUE(std::filesystem::is_empty(Temp / "folder"));
}
