// Reaching the platform crypto through the module registry, by the module's name.
#include "CryptoContextAccessInternal.h"

#include "CryptoProviderModule.h"
#include "modules/ModuleRegistry.h"

std::unique_ptr<FCryptoContext> CreatePlatformCryptoContext() {
  FModuleRegistry& Modules = FModuleRegistry::Get();
  const FNameKey ModuleName(u"PlatformCrypto");
  if (Modules.FindLoadedModule(ModuleName) == nullptr &&
      Modules.LoadModule(ModuleName) == nullptr) {
    return nullptr;
  }
  return FCryptoProviderModule::CreateCryptoContext();
}
