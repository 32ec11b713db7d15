// Character classes shared by the command-line parse and the joining of arguments.
#pragma once

#include "CoreTypes.h"

// The C library's iswspace in the "C" locale, fixed here so that a locale set by anyone in the
// process cannot change how command lines are read.
inline bool IsCommandLineWhiteSpace(TCHAR Char) {
  return Char == u' ' || (Char >= u'\t' && Char <= u'\r');
}
