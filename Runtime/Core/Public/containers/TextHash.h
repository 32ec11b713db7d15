// The case-folding hash of wide text used for map keys.
#pragma once

#include "CoreTypes.h"

// Folds a-z to A-Z (ToUpperAscii, nothing else) and runs the MSB-first CRC-32 table (polynomial
// 0x04C11DB7) through a right-shifting update, low byte then high byte of each character, without
// initial or final inversion. The zero terminator is not part of Count.
uint32 HashTextNoCase(const TCHAR* Text, int32 Count);
