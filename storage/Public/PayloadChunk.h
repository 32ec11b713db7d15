// The size in which a payload moves through the chain of archives.
#pragma once

#include "CoreTypes.h"

// 64 KiB: each chunk is one cipher call and one transfer on the file archive below, and much
// smaller chunks make those calls, not AES, the limit.
inline constexpr int32 PayloadChunkSize = 64 * 1024;
