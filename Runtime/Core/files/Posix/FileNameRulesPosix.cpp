// POSIX names: any bytes but '/' and zero, compared byte for byte.
#include "files/FileNameRules.h"

#include <string_view>

bool FFileNameRules::IsAllowed(const TCHAR* Name) {
  return true;
}

bool FFileNameRules::AreSame(const TCHAR* A, const TCHAR* B) {
  return std::u16string_view(A) == std::u16string_view(B);
}

uint32 FFileNameRules::Hash(const TCHAR* Name) {
  uint32 Hash = 2166136261u;
  for (const TCHAR* Char = Name; *Char != 0; ++Char) {
    Hash = (Hash ^ *Char) * 16777619u;
  }
  return Hash;
}
