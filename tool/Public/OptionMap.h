// The tool's options as the command line gives them: name to value, names compared with the case
// of the ASCII letters ignored.
#pragma once

#include "containers/Array.h"
#include "containers/HashMap.h"
#include "strings/WideString.h"

using FOptionMap = THashMap<FWideString, FWideString>;

// Pairs the arguments that follow the executable's path, left to right: each argument is a name,
// and the next one is its value unless it begins with a dash (an empty argument is a value). A
// name given again, in any ASCII case, replaces the earlier pair.
FOptionMap BuildOptionMap(const TArray<FWideString>& Arguments);
