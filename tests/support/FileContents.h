// Writing and reading whole files in tests, through the standard library rather than the code
// under test.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline void WriteFileText(const std::filesystem::path& Path, const std::string& Contents) {
  std::ofstream Stream(Path, std::ios::binary | std::ios::trunc);
  Stream << Contents;
}

inline std::string ReadFileText(const std::filesystem::path& Path) {
  std::ifstream Stream(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

// Count bytes of a repeating, position-dependent pattern, so that misplaced bytes show.
inline std::string PatternText(size_t Count) {
  std::string Text(Count, '\0');
  for (size_t Index = 0; Index < Count; ++Index) {
    Text[Index] = static_cast<char>('a' + Index % 23);
  }
  return Text;
}
