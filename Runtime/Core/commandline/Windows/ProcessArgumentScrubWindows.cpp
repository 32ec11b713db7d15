// The command line lives in several copies on Windows: the system's UTF-16 one that GetCommandLineW
// returns and process lists read, its ANSI twin, and the C runtime's own copies of both, whole and
// split. Each is overwritten where it holds the arguments to hide.
#include <stdlib.h>
// After stdlib.h, which sets up the runtime's import declarations it uses.
#include <corecrt_startup.h>

#include "../ArgumentFillInternal.h"
#include "Windows/WindowsHeaders.h"

namespace {

template <typename CharType>
bool IsBlank(CharType Char) {
  return Char == ' ' || Char == '\t';
}

bool IsListed(const TArray<int32>& Indices, int32 Index) {
  for (const int32 Listed : Indices) {
    if (Listed == Index) {
      return true;
    }
  }
  return false;
}

// Walks Line as CommandLineToArgvW splits it and fills the arguments at Indices with 'x'. Quotes
// and backslashes stay where they are, so that the line still splits into the same arguments, of
// the same lengths.
template <typename CharType>
void ScrubLine(CharType* Line, const TArray<int32>& Indices) {
  if (Line == nullptr) {
    return;
  }
  CharType* At = Line;
  // The executable: up to the closing quote, or to the first blank; backslashes are plain there.
  if (*At == '"') {
    for (++At; *At != 0 && *At != '"'; ++At) {
    }
    At += *At == '"' ? 1 : 0;
  } else {
    for (; *At != 0 && !IsBlank(*At); ++At) {
    }
  }
  for (int32 Index = 1;; ++Index) {
    for (; IsBlank(*At); ++At) {
    }
    if (*At == 0) {
      return;
    }
    const bool bHide = IsListed(Indices, Index);
    bool bQuoted = false;
    while (*At != 0 && (bQuoted || !IsBlank(*At))) {
      if (*At == '\\') {
        // Backslashes stay; after an odd run a quote is a plain character, kept as it is.
        int32 Run = 0;
        for (; *At == '\\'; ++At) {
          ++Run;
        }
        At += *At == '"' && Run % 2 == 1 ? 1 : 0;
        continue;
      }
      if (*At == '"') {
        bQuoted = !bQuoted;
      } else if (bHide) {
        *At = 'x';
      }
      ++At;
    }
  }
}

}  // namespace

void ScrubProcessArguments(int ArgumentCount, char** Arguments, const TArray<int32>& Indices) {
  FillArguments(Arguments, ArgumentCount, Indices);
  FillArguments(__argv, __argc, Indices);
  FillArguments(__wargv, __argc, Indices);
  ScrubLine(GetCommandLineW(), Indices);
  ScrubLine(GetCommandLineA(), Indices);
  ScrubLine(_wcmdln, Indices);
  ScrubLine(_acmdln, Indices);
}
