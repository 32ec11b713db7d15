// Reaching the platform crypto from the per-file procedures.
#pragma once

#include <memory>

#include "CryptoContext.h"

// A new context from the "PlatformCrypto" module, loading the module when it is not loaded yet.
// Null when the module cannot be loaded or makes no context.
std::unique_ptr<FCryptoContext> CreatePlatformCryptoContext();
