// The wildcard match of folder listings.
#pragma once

#include "CoreTypes.h"

// Name against Wildcard, ASCII letter case ignored: '*' matches any run, the empty one too, '?'
// one character or none, and every other character itself. Null counts as empty.
bool MatchesWildcard(const TCHAR* Name, const TCHAR* Wildcard);
