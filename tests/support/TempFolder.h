// A folder below the system's temporary folder that lives as long as the object.
#pragma once

#include <filesystem>

class FTempFolder {
 public:
  FTempFolder();
  ~FTempFolder();
  FTempFolder(const FTempFolder&) = delete;
  FTempFolder& operator=(const FTempFolder&) = delete;

  const std::filesystem::path& Path() const { return Root; }
  // Root / Name.
  std::filesystem::path operator/(const std::filesystem::path& Name) const { return Root / Name; }

 private:
  std::filesystem::path Root;
};
