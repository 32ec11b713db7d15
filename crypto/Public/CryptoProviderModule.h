// FCryptoProviderModule: the "PlatformCrypto" module, through which callers obtain crypto contexts.
#pragma once

#include <memory>

#include "CryptoContext.h"
#include "modules/RuntimeModule.h"

// Obtain it from the module registry: FindLoadedModule(u"PlatformCrypto"), else LoadModule.
// The module holds no data; the registry owns the one object while the module is loaded.
class FCryptoProviderModule : public IRuntimeModule {
 public:
  // Runs only when the module is unloaded: releases the RSA feature's context and withdraws the
  // feature from the feature registry.
  void ShutDown() override;

  // A new context, owned by the caller. Uses no state of the module.
  static std::unique_ptr<FCryptoContext> CreateCryptoContext();

  // The crypto library in use at run time, as it names itself ("OpenSSL 3.0.17 1 Jul 2025").
  static const char* GetLibraryVersion();
};
