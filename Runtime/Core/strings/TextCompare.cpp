#include "strings/TextCompare.h"

namespace {
int32 FoldAscii(uint32 Unit) {
  return static_cast<int32>(Unit >= u'A' && Unit <= u'Z' ? Unit + 32 : Unit);
}
}  // namespace

int32 CompareNoCaseN(const TCHAR* A, const TCHAR* B, uint64 Count) {
  for (uint64 Index = 0; Index < Count; ++Index) {
    const uint32 UnitA = A[Index];
    const uint32 UnitB = B[Index];
    if (UnitA == UnitB) {
      if (UnitA == 0) {
        return 0;
      }
      continue;
    }
    if (UnitA > 127 || UnitB > 127) {
      return static_cast<int32>(UnitA) - static_cast<int32>(UnitB);
    }
    const int32 Difference = FoldAscii(UnitA) - FoldAscii(UnitB);
    if (Difference != 0) {
      return Difference;
    }
  }
  return 0;
}

int32 CompareNoCase(const TCHAR* A, const TCHAR* B) {
  return CompareNoCaseN(A, B, ~uint64(0));
}
