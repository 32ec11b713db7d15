// The "PlatformCrypto" module and the two plain modules of the crypto layer, registered before
// main.
#include "CryptoProviderModule.h"

#include <openssl/crypto.h>

#include "RsaCryptoFeatureInternal.h"
#include "modules/FeatureRegistry.h"
#include "modules/PlainModule.h"
#include "modules/StaticModuleRegistration.h"

namespace {

// Factory handed to the "PlatformCrypto" registration below; each call returns a new module
// object, which the registry owns while the module is loaded.
IRuntimeModule* MakeCryptoProviderModule() {
  return new FCryptoProviderModule();
}

// These registrations are namespace-scope constants, so they run during static initialisation;
// both plain modules share FPlainModule::Create and carry no behaviour of their own.
const FStaticModuleRegistration PlatformCryptoTypesRegistration(u"PlatformCryptoTypes",
                                                                &FPlainModule::Create);
const FStaticModuleRegistration PlatformCryptoOpenSslRegistration(u"PlatformCryptoOpenSSL",
                                                                  &FPlainModule::Create);
const FStaticModuleRegistration PlatformCryptoRegistration(u"PlatformCrypto",
                                                           &MakeCryptoProviderModule);

}  // namespace

void FCryptoProviderModule::ShutDown() {
  // The context is released before the feature is withdrawn, but the process-wide feature object
  // itself outlives the module.
  FRsaCryptoFeature& Feature = GetRsaCryptoFeature();
  Feature.ReleaseContext();
  // The pointer is cast to IRsaCryptoFeature exactly as at registration in RsaCryptoFeature.cpp,
  // so the registry sees the same address it stored.
  FFeatureRegistry::Get().UnregisterFeature(GetRsaCryptoFeatureKey(),
                                            static_cast<IRsaCryptoFeature*>(&Feature));
}

std::unique_ptr<FCryptoContext> FCryptoProviderModule::CreateCryptoContext() {
  return std::make_unique<FCryptoContext>();
}

const char* FCryptoProviderModule::GetLibraryVersion() {
  // OpenSSL returns its own static string, so the caller must not free it.
  return OpenSSL_version(OPENSSL_VERSION);
}
