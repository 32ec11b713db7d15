// Reaching the platform crypto from the per-file procedures.
#pragma once

#include <memory>

#include "CryptoContext.h"

// Loads the "PlatformCrypto" module when it is not loaded yet; false when it cannot be. Loading
// is not safe from several threads at once, so a run that hands files to workers loads it first.
bool LoadPlatformCrypto();

// A new context from the "PlatformCrypto" module, loading the module when it is not loaded yet.
// Null when the module cannot be loaded or makes no context.
std::unique_ptr<FCryptoContext> CreatePlatformCryptoContext();
