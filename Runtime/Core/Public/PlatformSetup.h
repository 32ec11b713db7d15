// Says which platform this build is for; the only header that tests compiler platform macros.
#pragma once

#if defined(_WIN32)
#define QUARNEL_PLATFORM_WINDOWS 1
#define QUARNEL_PLATFORM_POSIX 0
#elif defined(__unix__) || defined(__APPLE__)
#define QUARNEL_PLATFORM_WINDOWS 0
#define QUARNEL_PLATFORM_POSIX 1
#else
#error "Unsupported platform"
#endif

#if defined(__linux__)
#define QUARNEL_PLATFORM_LINUX 1
#else
#define QUARNEL_PLATFORM_LINUX 0
#endif
