#include "paths/BaseFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "TempFolder.h"

namespace {

// Runs Program in Folder with Arguments and returns its output lines.
std::vector<std::string> RunIn(const std::filesystem::path& Folder,
                               const std::filesystem::path& Program,
                               const std::vector<std::string>& Arguments) {
  const FProcessResult Result = RunProcess(Program, Arguments, Folder);
  EXPECT_EQ(Result.ExitCode, 0) << Program << " in " << Folder << ": " << Result.StandardError;
  std::vector<std::string> Lines;
  std::istringstream Stream(Result.StandardOutput);
  for (std::string Line; std::getline(Stream, Line);) {
    Lines.push_back(Line);
  }
  return Lines;
}

}  // namespace

// A copy of a small program, run from another working folder, shows which folder each source of
// the base folder yields. The folders' names are not UTF-8: each source keeps a name's bytes.
TEST(BaseFolderTest, ThreeSources) {
  FTempFolder Temp;
  const std::filesystem::path Root = std::filesystem::canonical(Temp.Path());
  const std::filesystem::path BinFolder = Root / "bin\xe9";
  const std::filesystem::path WorkFolder = Root / "work\xff";
  std::filesystem::create_directories(BinFolder);
  std::filesystem::create_directories(WorkFolder);
  const std::filesystem::path Probe = BinFolder / "probe";
  std::filesystem::copy_file(QUARNEL_BASE_FOLDER_PROBE, Probe);

  struct FCase {
    std::vector<std::string> Arguments;
    std::string Base;
    std::string FullPath;
  };
  const std::string Bin = BinFolder.string() + "/";
  const std::string Work = WorkFolder.string() + "/";
  const FCase Cases[] = {
      {{}, Bin, Bin + "a.bin"},
      {{"-BaseFromWorkingDir"}, Work, Work + "a.bin"},
      {{"-x", "-basefromworkingdirX"}, Work, Work + "a.bin"},
      {{"-basedir=/r/a/b/c/"}, "/r/a/b/c//", "/r/a/b/c//a.bin"},
      {{"-basedir=/r/a,b"}, "/r/a/", "/r/a/a.bin"},
      {{"-basedir=/r/x", "-BaseFromWorkingDir"}, "/r/x/", "/r/x/a.bin"},
      {{"-basedir=/r/caf\xe9"}, "/r/caf\xe9/", "/r/caf\xe9/a.bin"},
      {{"--BaseFromWorkingDir"}, Work, Work + "a.bin"},
      {{"-basedir=/r/a b"}, "/r/a b/", "/r/a b/a.bin"},
      {{"-basedir=\"/r/a", "b\""}, "/r/a b/", "/r/a b/a.bin"},
      // Only an argument of its own is a switch: text inside a file name moves nothing.
      {{"-input", "in_-basedir=/a.qh"}, Bin, Bin + "a.bin"},
      {{"-input", "x-BaseFromWorkingDir"}, Bin, Bin + "a.bin"},
      {{"-input", "in -basedir=/r"}, Bin, Bin + "a.bin"},
      {{"-input", "dir\\-basedir=/r"}, Bin, Bin + "a.bin"},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    const std::vector<std::string> Lines = RunIn(WorkFolder, Probe, C.Arguments);
    ASSERT_EQ(Lines.size(), 3u);
    EXPECT_EQ(Lines[0], C.Base);
    EXPECT_EQ(Lines[2], C.FullPath);
  }

  // The root folder goes three levels up; the doubled '/' of a -basedir= value costs one of them.
  EXPECT_EQ(RunIn(WorkFolder, Probe, {"-basedir=/r/a/b/c/d/e"}).at(1), "/r/a/b/");
  EXPECT_EQ(RunIn(WorkFolder, Probe, {"-basedir=/r/a/b/c/d/e/"}).at(1), "/r/a/b/c/");
}
