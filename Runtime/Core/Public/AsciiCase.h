// The one case fold of the system, for every area that handles text: the map-key hash below the
// strings as well as the comparisons of the strings themselves.
#pragma once

#include "CoreTypes.h"

// A-Z to a-z, every other unit unchanged. Comparisons order by it.
constexpr TCHAR ToLowerAscii(TCHAR Unit) {
  return Unit >= u'A' && Unit <= u'Z' ? static_cast<TCHAR>(Unit + 32) : Unit;
}

// a-z to A-Z, every other unit unchanged: the fold of searches and of the map-key hash.
constexpr TCHAR ToUpperAscii(TCHAR Unit) {
  return Unit >= u'a' && Unit <= u'z' ? static_cast<TCHAR>(Unit - 32) : Unit;
}
