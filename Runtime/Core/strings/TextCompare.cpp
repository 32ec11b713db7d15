/*
 * Compares and searches zero-terminated 16-bit text, ignoring case for ASCII letters only; a
 * mismatch involving a unit above 127 is ordered by raw value. CompareNoCase is CompareNoCaseN
 * with no practical limit, and SearchTextNoCase matches the pattern's first unit, then checks the
 * rest with CompareNoCaseN.
 */
#include "strings/TextCompare.h"

#include "strings/WideString.h"

int32 CompareNoCaseN(const TCHAR* A, const TCHAR* B, uint64 Count) {
  for (uint64 Index = 0; Index < Count; ++Index) {
    const TCHAR UnitA = A[Index];
    const TCHAR UnitB = B[Index];
    if (UnitA == UnitB) {
      if (UnitA == 0) {
        return 0;
      }
      continue;
    }
    if (UnitA > 127 || UnitB > 127) {
      return static_cast<int32>(UnitA) - static_cast<int32>(UnitB);
    }
    const int32 Difference = static_cast<int32>(ToLowerAscii(UnitA)) - ToLowerAscii(UnitB);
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
  const TCHAR First = ToUpperAscii(Pattern[0]);
  // RestLength leaves out the first unit, and is 0 for an empty pattern, so nothing past its zero
  // is read.
  const uint64 RestLength = static_cast<uint64>(TextLength(Pattern + (Pattern[0] != 0 ? 1 : 0)));
  for (; *Text != 0; ++Text) {
    if (ToUpperAscii(*Text) == First && CompareNoCaseN(Text + 1, Pattern + 1, RestLength) == 0) {
      return Text;
    }
  }
  return nullptr;
}
