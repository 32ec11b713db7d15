// Switch and value search in command-line text.
#include "commandline/CommandLineParse.h"

#include "CommandLineCharsInternal.h"
#include "containers/FunctionRef.h"
#include "strings/TextCompare.h"

namespace {

// What ends an unquoted value.
bool IsBlank(TCHAR Char) {
  return Char == u' ' || Char == u'\r' || Char == u'\n' || Char == u'\t';
}

// Index of the first place where Word begins outside double quotes and not right after a letter
// or digit, and which Accept takes; -1 when there is none. A refused place restarts the scan one
// character on with a clean slate.
int32 FindWord(const TCHAR* Text, const TCHAR* Word, int32 WordLength,
               TFunctionRef<bool(int32)> Accept) {
  bool bInQuotes = false;
  bool bAfterLetterOrDigit = false;
  for (int32 Index = 0; Text[Index] != 0; ++Index) {
    if (!bInQuotes && !bAfterLetterOrDigit &&
        CompareNoCaseN(Text + Index, Word, static_cast<uint64>(WordLength)) == 0) {
      if (Accept(Index)) {
        return Index;
      }
      bInQuotes = false;
      bAfterLetterOrDigit = false;
      continue;
    }
    if (Text[Index] == u'"') {
      bInQuotes = !bInQuotes;
    }
    bAfterLetterOrDigit = IsLetterOrDigit(Text[Index]);
  }
  return -1;
}

}  // namespace

bool IsLetterOrDigit(TCHAR Char) {
  const TCHAR Folded = ToUpperAscii(Char);
  return (Folded >= u'A' && Folded <= u'Z') || (Folded >= u'0' && Folded <= u'9');
}

bool HasSwitch(const TCHAR* Text, const TCHAR* Name) {
  const int32 NameLength = TextLength(Name);
  if (Text == nullptr || Text[0] == 0 || NameLength == 0) {
    return false;
  }
  return FindWord(Text, Name, NameLength, [Text, NameLength](int32 Index) {
           if (Index == 0 || (Text[Index - 1] != u'-' && Text[Index - 1] != u'/')) {
             return false;
           }
           if (Index > 1 && !IsCommandLineWhiteSpace(Text[Index - 2])) {
             return false;
           }
           const TCHAR After = Text[Index + NameLength];
           return After == 0 || IsCommandLineWhiteSpace(After);
         }) >= 0;
}

bool ParseValue(const TCHAR* Text, const TCHAR* Key, FWideString& Value, bool bStopAtSeparators) {
  const int32 KeyLength = TextLength(Key);
  if (Text == nullptr || KeyLength == 0) {
    return false;
  }
  const int32 Found = FindWord(Text, Key, KeyLength, [](int32) { return true; });
  if (Found < 0) {
    return false;
  }
  const TCHAR* Start = Text + Found + KeyLength;
  const TCHAR* End = nullptr;
  if (*Start == u'"') {
    ++Start;
    End = Start;
    while (*End != 0 && *End != u'"') {
      ++End;
    }
  } else {
    while (IsBlank(*Start)) {
      ++Start;
    }
    End = Start;
    while (*End != 0 && !IsBlank(*End) && !(bStopAtSeparators && (*End == u',' || *End == u')'))) {
      ++End;
    }
  }
  Value = FWideString(Start, static_cast<int32>(End - Start));
  return true;
}
