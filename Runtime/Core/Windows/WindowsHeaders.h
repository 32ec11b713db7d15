// The one place windows.h is included: every Windows source includes this instead, so all of
// them see the same trimmed header, without the min and max macros.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// The runtime's TCHAR is always char16_t; windows.h declares one of its own, kept under another
// name here so that the two never meet.
#define TCHAR WindowsTCHAR
#include <windows.h>
#undef TCHAR

// The system's code for a name found to be a link where none may be followed; mingw-w64's
// winerror.h lacks it.
#ifndef ERROR_STOPPED_ON_SYMLINK
#define ERROR_STOPPED_ON_SYMLINK 681L
#endif
