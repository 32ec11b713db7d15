// Paths in which Windows takes every name exactly as given, for tests that make and remove names
// Win32 would change.
#pragma once

#include <filesystem>

// The \\?\ form of an absolute Path: no name loses a trailing dot or space, and none is taken for a
// device (CON, NUL). Its folders must exist: the standard library makes no "\\?" root.
inline std::filesystem::path ExactPath(std::filesystem::path Path) {
  return std::filesystem::path(L"\\\\?\\") += Path.make_preferred();
}
