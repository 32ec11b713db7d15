#include "TempFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <system_error>

FTempFolder::FTempFolder() {
  std::string Pattern = (std::filesystem::temp_directory_path() / "quarnel-test-XXXXXX").string();
  const char* Made = mkdtemp(Pattern.data());
  EXPECT_NE(Made, nullptr) << "could not create a temporary folder";
  Root = Pattern;
}

FTempFolder::~FTempFolder() {
  std::error_code Ignored;
  // Tests may leave read-only files and folders behind; give the owner write access back first.
  for (auto It = std::filesystem::recursive_directory_iterator(Root, Ignored);
       It != std::filesystem::recursive_directory_iterator(); It.increment(Ignored)) {
    std::filesystem::permissions(It->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, Ignored);
  }
  std::filesystem::remove_all(Root, Ignored);
}
