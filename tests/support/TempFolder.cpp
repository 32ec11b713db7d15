#include "TempFolder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <system_error>

FTempFolder::FTempFolder() {
  // A fresh name each try: create_directory says false when the name was taken already.
  std::random_device Random;
  for (int Attempt = 0; Attempt < 16 && Root.empty(); ++Attempt) {
    const std::filesystem::path Candidate =
        std::filesystem::temp_directory_path() /
        ("quarnel-test-" + std::to_string(Random()) + std::to_string(Random() % 1000));
    std::error_code Error;
    if (std::filesystem::create_directory(Candidate, Error)) {
      Root = Candidate;
    }
  }
  EXPECT_FALSE(Root.empty()) << "could not create a temporary folder";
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
