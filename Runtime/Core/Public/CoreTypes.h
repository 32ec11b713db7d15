// Fixed-size integer and character types shared by every layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "PlatformSetup.h"

using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;

// One UTF-16 code unit on every platform.
using TCHAR = char16_t;
// One byte of narrow text (7-bit ANSI or UTF-8).
using ANSICHAR = char;

static_assert(sizeof(TCHAR) == 2, "TCHAR must be one UTF-16 code unit");
