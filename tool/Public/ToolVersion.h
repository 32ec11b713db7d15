// The version report, which -version and --version print instead of a run.
#pragma once

#include "OptionMap.h"

// True when the options hold -version or --version, in any ASCII case.
bool AsksForVersion(const FOptionMap& Options);

// Prints three lines to standard output: "Quarnel <version>", the crypto library in use, and the
// TBB version the program was built with.
void PrintVersion();
