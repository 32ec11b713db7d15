// The runtime's char16_t text handed to, and taken from, the wide-character Windows calls.
#pragma once

#include "CoreTypes.h"

// On Windows wchar_t is one UTF-16 code unit, so the text is passed as it is: no copy is made.
static_assert(sizeof(wchar_t) == sizeof(TCHAR), "wchar_t must be one UTF-16 code unit");

inline const wchar_t* AsWideCall(const TCHAR* Text) {
  return reinterpret_cast<const wchar_t*>(Text);
}
inline wchar_t* AsWideCall(TCHAR* Text) {
  return reinterpret_cast<wchar_t*>(Text);
}
inline const TCHAR* FromWideCall(const wchar_t* Text) {
  return reinterpret_cast<const TCHAR*>(Text);
}
