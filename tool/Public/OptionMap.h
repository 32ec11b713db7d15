// The tool's options as the command line gives them: name to value, names compared with the case
// of the ASCII letters ignored.
#pragma once

#include "containers/Array.h"
#include "containers/FunctionRef.h"
#include "containers/HashMap.h"
#include "strings/WideString.h"

using FOptionMap = THashMap<FWideString, FWideString>;

// Pairs the arguments that follow the executable's path, left to right: each argument is a name,
// and the next one is its value unless it begins with a dash (an empty argument is a value). A
// lone "-" is the value of -keyfile only, where it means standard input. Visit gets the name's
// index and the value's, or -1 when the name has no value.
void ForEachOptionPair(const TArray<FWideString>& Arguments,
                       TFunctionRef<void(int32 NameIndex, int32 ValueIndex)> Visit);

// The pairs of ForEachOptionPair. A name given again, in any ASCII case, replaces the earlier
// pair, whose value is wiped first: it may be a key.
FOptionMap BuildOptionMap(const TArray<FWideString>& Arguments);

// Wipes the value of the option Name, if present, in place (WipeString); the option stays, empty.
void WipeOptionValue(FOptionMap& Options, const TCHAR* Name);
