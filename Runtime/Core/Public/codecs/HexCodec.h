// Lenient hexadecimal decoding: an odd digit count is accepted (the first digit stands alone) and
// a character that is not a hexadecimal digit decodes as zero. Nothing is ever refused.
#pragma once

#include "CoreTypes.h"
#include "strings/WideString.h"

// The number of bytes a text of this length decodes into (its length halved, rounded up);
// bOddLength tells whether the length is odd. A null text counts as empty.
int32 HexDecodedSize(const ANSICHAR* Text, bool& bOddLength);

// Decodes Count characters into Output, which must hold (Count + 1) / 2 bytes: exactly that many
// are written, and their number is returned (0 for a count below 1).
int32 DecodeHexText(const TCHAR* Text, int32 Count, uint8* Output);
int32 DecodeHexText(const FWideString& Text, uint8* Output);
