// printf-style formatting of 16-bit wide text, which the C library's wide printf (32-bit wchar_t
// on this platform) cannot do.
#pragma once

#include <cstdarg>

#include "CoreTypes.h"

// Formats into Buffer like vsnprintf: at most Capacity - 1 characters and a zero when Capacity
// is above 0 (Buffer may be null when Capacity is 0). Returns the length the whole output needs,
// so a result of Capacity or more means it was cut; -1 for an invalid format or an output longer
// than the largest int32. Args is read through a copy, so the caller may pass it again.
//
// Conversions: %s (const TCHAR*, "(null)" for null; %ls alike), %c (a TCHAR passed as int; %lc
// alike), %d %i %u %x %X %o with hh h l ll z j t, %f %F %e %E %g %G %a %A (double, or long double
// with L), %p and %%; flags - + space # 0; width and precision, either may be *. %n is refused.
int32 FormatWide(TCHAR* Buffer, int32 Capacity, const TCHAR* Format, va_list Args);
