// Windows names: what Win32 would strip or map to a device is refused, and letter case is ignored
// as NTFS ignores it.
#include "files/FileNameRules.h"

#include "AsciiCase.h"
#include "Windows/WideCall.h"
#include "Windows/WindowsHeaders.h"
#include "strings/TextCompare.h"
#include "strings/WideString.h"

namespace {

// CON, PRN, AUX, NUL, and COM or LPT with a digit or a superscript 1, 2 or 3: the part before the
// first dot compared, without the spaces that end it, as Win32 maps "nul .txt" to the device too.
bool IsDeviceName(const TCHAR* Name) {
  int32 Stem = 0;
  while (Name[Stem] != 0 && Name[Stem] != u'.') {
    ++Stem;
  }
  while (Stem > 0 && Name[Stem - 1] == u' ') {
    --Stem;
  }
  for (const TCHAR* Device : {u"CON", u"PRN", u"AUX", u"NUL"}) {
    if (Stem == 3 && CompareNoCaseN(Name, Device, 3) == 0) {
      return true;
    }
  }
  const TCHAR Digit = Stem == 4 ? Name[3] : 0;
  const bool bDigit = (Digit >= u'0' && Digit <= u'9') || Digit == u'\u00b9' ||
                      Digit == u'\u00b2' || Digit == u'\u00b3';
  for (const TCHAR* Device : {u"COM", u"LPT"}) {
    if (bDigit && CompareNoCaseN(Name, Device, 3) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool FFileNameRules::IsAllowed(const TCHAR* Name) {
  const int32 Length = TextLength(Name);
  if (Length == 0 || Name[Length - 1] == u'.' || Name[Length - 1] == u' ' || IsDeviceName(Name)) {
    return false;
  }
  for (const TCHAR* Char = Name; *Char != 0; ++Char) {
    if (*Char < 32 || *Char == u'<' || *Char == u'>' || *Char == u':' || *Char == u'"' ||
        *Char == u'|' || *Char == u'?' || *Char == u'*') {
      return false;
    }
  }
  return true;
}

bool FFileNameRules::AreSame(const TCHAR* A, const TCHAR* B) {
  return CompareStringOrdinal(AsWideCall(A), -1, AsWideCall(B), -1, TRUE) == CSTR_EQUAL;
}

uint32 FFileNameRules::Hash(const TCHAR* Name) {
  // Only the ASCII letters are folded: names that are the same still hash alike, and the rare
  // others that NTFS folds meet in AreSame.
  uint32 Hash = 2166136261u;
  for (const TCHAR* Char = Name; *Char != 0; ++Char) {
    const TCHAR Folded = *Char < 128 ? ToUpperAscii(*Char) : u'?';
    Hash = (Hash ^ Folded) * 16777619u;
  }
  return Hash;
}
