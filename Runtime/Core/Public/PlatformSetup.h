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

// The processor family, for the few instructions that differ (the spin-wait hint).
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
#define QUARNEL_CPU_X86 1
#define QUARNEL_CPU_ARM 0
#elif defined(__aarch64__) || defined(__arm__)
#define QUARNEL_CPU_X86 0
#define QUARNEL_CPU_ARM 1
#else
#define QUARNEL_CPU_X86 0
#define QUARNEL_CPU_ARM 0
#endif
