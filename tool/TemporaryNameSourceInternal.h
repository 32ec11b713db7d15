// FTemporaryNameSource: the unpredictable part of temporary output names; and their form.
#pragma once

#include "CoreTypes.h"
#include "strings/WideString.h"

// The temporary name made from Part: ".Quarnel-<16 lower-case hex digits>.tmp".
FWideString MakeTemporaryName(uint64 Part);
// Whether Name has that form, whatever its digits: a file an interrupted run may have left.
bool IsTemporaryName(const FWideString& Name);

// 64 bits per name from a generator keyed once from the platform's random source: no system
// call per name, and no name tells anything about the next. Any thread may call.
class FTemporaryNameSource {
 public:
  // False when the generator could not be keyed.
  static bool Next(uint64& Part);
  // Makes Part the next one handed out, once. Tests use it to plant entries at a name the staged
  // output is about to take.
  static void FixNextForTesting(uint64 Part);
};
