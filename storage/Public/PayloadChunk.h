// The size in which a payload moves through the chain of archives.
#pragma once

#include "CoreTypes.h"

// 64 KiB: each chunk is one cipher call and one transfer on the file archive below, and much
// smaller chunks make those calls, not AES, the limit. Measured: 512 KiB chunks encrypt about 15%
// faster, but add up to 3 MiB to a decryption's peak memory (18 MiB for a 10 MiB file), more
// than a run may take.
inline constexpr int32 PayloadChunkSize = 64 * 1024;
