// Overwriting arguments in a split copy of the command line, as main's argument vector is.
#pragma once

#include "CoreTypes.h"
#include "commandline/ProcessArgumentScrub.h"

// Fills the arguments at Indices of Vector (Count entries, null for none) with 'x'; indices
// outside it are skipped.
template <typename CharType>
void FillArguments(CharType** Vector, int32 Count, const TArray<int32>& Indices) {
  if (Vector == nullptr) {
    return;
  }
  for (const int32 Index : Indices) {
    if (Index < 0 || Index >= Count || Vector[Index] == nullptr) {
      continue;
    }
    // Not a zero: a zero would split the argument in two for every later reader.
    for (CharType* Char = Vector[Index]; *Char != 0; ++Char) {
      *Char = 'x';
    }
  }
}
