// Reaching the platform crypto through the module registry, by the module's name.
#include "CryptoContextAccessInternal.h"

#include "CryptoProviderModule.h"
#include "modules/ModuleRegistry.h"

bool LoadPlatformCrypto() {
  FModuleRegistry& Modules = FModuleRegistry::Get();
  const FNameKey ModuleName(u"PlatformCrypto");
  return Modules.FindLoadedModule(ModuleName) != nullptr ||
         Modules.LoadModule(ModuleName) != nullptr;
}

std::unique_ptr<FCryptoContext> CreatePlatformCryptoContext() {
  if (!LoadPlatformCrypto()) {
    return nullptr;
  }
  return FCryptoProviderModule::CreateCryptoContext();
}
