// Comparisons and search of zero-terminated wide text that ignore the case of the ASCII letters
// only.
#pragma once

#include "CoreTypes.h"

// The one case fold of the system: A-Z to a-z, every other unit unchanged. Comparisons order by it.
constexpr TCHAR ToLowerAscii(TCHAR Unit) {
  return Unit >= u'A' && Unit <= u'Z' ? static_cast<TCHAR>(Unit + 32) : Unit;
}

// a-z to A-Z, every other unit unchanged: the fold of searches and of the map-key hash.
constexpr TCHAR ToUpperAscii(TCHAR Unit) {
  return Unit >= u'a' && Unit <= u'z' ? static_cast<TCHAR>(Unit - 32) : Unit;
}

// Negative, zero or positive. Units above 127 compare by value; A-Z fold to a-z, so the
// punctuation between Z and a orders before letters. Letters outside ASCII never match another
// case.
int32 CompareNoCase(const TCHAR* A, const TCHAR* B);

// As CompareNoCase over at most Count positions.
int32 CompareNoCaseN(const TCHAR* A, const TCHAR* B, uint64 Count);

// First position in Text where Pattern matches ignoring ASCII case; null when there is none, when
// either text is null, or when Pattern is empty.
const TCHAR* SearchTextNoCase(const TCHAR* Text, const TCHAR* Pattern);
