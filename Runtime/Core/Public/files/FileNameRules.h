// FFileNameRules: what names the system's file systems hold, and when two names are one.
#pragma once

#include "CoreTypes.h"

// The rules of the system the program runs on, for one name (never a path). On Windows a name
// may not end in a dot or a space, be a device name (CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to
// LPT9, COM and LPT with a superscript 1, 2 or 3, in any case, with or without an extension), or
// hold < > : " | ? * or a control character from 1 to 31; and two names that differ only in
// letter case are one, as NTFS compares them.
// Elsewhere every name a listing gives is allowed, and names are one only byte for byte.
struct FFileNameRules {
  static bool IsAllowed(const TCHAR* Name);
  static bool AreSame(const TCHAR* A, const TCHAR* B);
  // Equal for names that are the same.
  static uint32 Hash(const TCHAR* Name);
};
