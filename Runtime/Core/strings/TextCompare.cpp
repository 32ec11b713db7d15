#include "strings/TextCompare.h"

#include "strings/WideString.h"

namespace {
int32 FoldAscii(uint32 Unit) {
  return static_cast<int32>(Unit >= u'A' && Unit <= u'Z' ? Unit + 32 : Unit);
}

TCHAR UpperAscii(TCHAR Unit) {
  return Unit >= u'a' && Unit <= u'z' ? static_cast<TCHAR>(Unit - 32) : Unit;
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

const TCHAR* SearchTextNoCase(const TCHAR* Text, const TCHAR* Pattern) {
  if (Text == nullptr || Pattern == nullptr) {
    return nullptr;
  }
  const TCHAR First = UpperAscii(Pattern[0]);
  const uint64 RestLength = static_cast<uint64>(TextLength(Pattern + (Pattern[0] != 0 ? 1 : 0)));
  for (; *Text != 0; ++Text) {
    if (UpperAscii(*Text) == First && CompareNoCaseN(Text + 1, Pattern + 1, RestLength) == 0) {
      return Text;
    }
  }
  return nullptr;
}
