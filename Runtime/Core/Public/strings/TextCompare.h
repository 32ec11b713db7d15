// Comparisons and search of zero-terminated wide text that ignore the case of the ASCII letters
// only.
#pragma once

#include "AsciiCase.h"
#include "CoreTypes.h"

// Negative, zero or positive. Units above 127 compare by value; A-Z fold to a-z, so the
// punctuation between Z and a orders before letters. Letters outside ASCII never match another
// case.
int32 CompareNoCase(const TCHAR* A, const TCHAR* B);

// As CompareNoCase over at most Count positions.
int32 CompareNoCaseN(const TCHAR* A, const TCHAR* B, uint64 Count);

// First position in Text where Pattern matches ignoring ASCII case; null when there is none, when
// either text is null, or when Pattern is empty.
const TCHAR* SearchTextNoCase(const TCHAR* Text, const TCHAR* Pattern);
