#include "paths/BaseFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace {

// Runs Program in Folder with Arguments and returns its output lines.
std::vector<std::string> RunIn(const std::filesystem::path& Folder,
                               const std::filesystem::path& Program, const std::string& Arguments) {
  const std::string Command =
      "cd '" + Folder.string() + "' && '" + Program.string() + "' " + Arguments;
  std::vector<std::string> Lines;
  FILE* Pipe = popen(Command.c_str(), "r");
  if (Pipe == nullptr) {
    return Lines;
  }
  char Line[4096];
  while (std::fgets(Line, sizeof(Line), Pipe) != nullptr) {
    std::string Text(Line);
    if (!Text.empty() && Text.back() == '\n') {
      Text.pop_back();
    }
    Lines.push_back(Text);
  }
  EXPECT_EQ(pclose(Pipe), 0);
  return Lines;
}

}  // namespace

// A copy of a small program, run from another working folder, shows which folder each source of
// the base folder yields.
TEST(BaseFolderTest, ThreeSources) {
  FTempFolder Temp;
  const std::filesystem::path Root = std::filesystem::canonical(Temp.Path());
  std::filesystem::create_directories(Root / "bin");
  std::filesystem::create_directories(Root / "work");
  const std::filesystem::path Probe = Root / "bin" / "probe";
  std::filesystem::copy_file(QUARNEL_BASE_FOLDER_PROBE, Probe);

  struct FCase {
    const char* Arguments;
    std::string Base;
    std::string FullPath;
  };
  const std::string Bin = (Root / "bin").string() + "/";
  const std::string Work = (Root / "work").string() + "/";
  const FCase Cases[] = {
      {"", Bin, Bin + "a.bin"},
      {"-BaseFromWorkingDir", Work, Work + "a.bin"},
      {"-x -basefromworkingdirX", Work, Work + "a.bin"},
      {"-basedir=/r/a/b/c/", "/r/a/b/c//", "/r/a/b/c//a.bin"},
      {"-basedir=/r/a,b", "/r/a/", "/r/a/a.bin"},
      {"-basedir=/r/x -BaseFromWorkingDir", "/r/x/", "/r/x/a.bin"},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Arguments);
    const std::vector<std::string> Lines = RunIn(Root / "work", Probe, C.Arguments);
    ASSERT_EQ(Lines.size(), 3u);
    EXPECT_EQ(Lines[0], C.Base);
    EXPECT_EQ(Lines[2], C.FullPath);
  }

  // The root folder goes three levels up; the doubled '/' of a -basedir= value costs one of them.
  EXPECT_EQ(RunIn(Root / "work", Probe, "-basedir=/r/a/b/c/d/e").at(1), "/r/a/b/");
  EXPECT_EQ(RunIn(Root / "work", Probe, "-basedir=/r/a/b/c/d/e/").at(1), "/r/a/b/c/");
}
