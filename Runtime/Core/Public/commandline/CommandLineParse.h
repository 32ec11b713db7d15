// Finding switches ("-name" or "/name") and values ("KEY=value") in a command-line text.
#pragma once

#include "CoreTypes.h"
#include "strings/WideString.h"

// Names and keys match with the ASCII letters' case ignored; every other character matches
// exactly. Nothing inside double quotes, and nothing right after a letter or digit, is found.

// A-Z, a-z or 0-9: a character after which no switch, key or word starts.
bool IsLetterOrDigit(TCHAR Char);

// True when Name (without its dash) stands in Text as a word of its own: after a dash or slash
// that starts the text or follows white space, and followed by white space or the end. Null or
// empty Text or Name gives false.
bool HasSwitch(const TCHAR* Text, const TCHAR* Name);

// Finds the first occurrence of Key (its equals sign included) and stores the value after it in
// Value: the text up to the next double quote when the value opens with one, else the next word
// (leading blanks skipped), which bStopAtSeparators also ends before a comma or ')'. Returns false
// and leaves Value untouched when Key is not found.
bool ParseValue(const TCHAR* Text, const TCHAR* Key, FWideString& Value, bool bStopAtSeparators);
