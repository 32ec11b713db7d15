// GlobalErrorText: the process-wide text that collects the error report of a crash.
#pragma once

#include "CoreTypes.h"

inline constexpr int32 GlobalErrorTextCapacity = 16384;

// Zero-terminated; never holds more than GlobalErrorTextCapacity - 1 characters.
extern TCHAR GlobalErrorText[GlobalErrorTextCapacity];

// Appends Text, cut so that the text with its zero stays within the capacity. Safe to call
// from several threads at once.
void AppendGlobalErrorText(const TCHAR* Text);
