// Text helpers the fuzz targets build variants of their inputs with.
#pragma once

#include "CoreTypes.h"
#include "strings/WideString.h"

// The text with the case of every ASCII letter swapped and every other unit kept.
inline FWideString SwapAsciiCase(const FWideString& Text) {
  FWideString Result(Text);
  for (int32 Index = 0; Index < Result.Length(); ++Index) {
    const TCHAR Unit = Result[Index];
    if ((Unit >= u'a' && Unit <= u'z') || (Unit >= u'A' && Unit <= u'Z')) {
      Result[Index] = static_cast<TCHAR>(Unit ^ 0x20);
    }
  }
  return Result;
}

inline int32 CountUnit(const FWideString& Text, TCHAR Unit) {
  int32 Count = 0;
  for (int32 Index = 0; Index < Text.Length(); ++Index) {
    Count += Text[Index] == Unit ? 1 : 0;
  }
  return Count;
}

inline bool ContainsUnit(const FWideString& Text, TCHAR Unit) {
  return CountUnit(Text, Unit) > 0;
}
