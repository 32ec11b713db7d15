// What the encrypting and decrypting archives share.
#pragma once

#include "CoreTypes.h"

// Ciphertext moves in chunks of up to this many bytes: each chunk is one cipher call and one
// transfer on the inner archive, and much smaller chunks make those calls, not AES, the limit.
inline constexpr int32 EncryptedArchiveChunkSize = 64 * 1024;
