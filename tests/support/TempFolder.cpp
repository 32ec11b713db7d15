#include "TempFolder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <system_error>

#include "DeepPaths.h"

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
  // Trees past the longest whole path and entries tests left read-only go as well.
  if (!Root.empty()) {
    EXPECT_TRUE(RemoveDeepTree(Root)) << "could not remove the temporary folder " << Root;
  }
}
