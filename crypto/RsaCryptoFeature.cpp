// The process-wide RSA feature: registered under "EngineCryptoFeature" before main, with a context
// made on its first request.
#include "CryptoProviderModule.h"
#include "RsaCryptoFeatureInternal.h"
#include "modules/FeatureRegistry.h"
#include "modules/ModuleRegistry.h"
#include "modules/NameKey.h"

namespace {

// The one instance, kept in an anonymous namespace; other files reach it through
// GetRsaCryptoFeature.
FRsaCryptoFeature RsaCryptoFeature;

// Publishes the feature whether or not the crypto module is ever loaded.
struct FRsaCryptoFeatureRegistration {
  // This runs during static initialisation of this file, before main; the module's ShutDown later
  // withdraws the same IRsaCryptoFeature pointer.
  FRsaCryptoFeatureRegistration() {
    FFeatureRegistry::Get().RegisterFeature(GetRsaCryptoFeatureKey(),
                                            static_cast<IRsaCryptoFeature*>(&RsaCryptoFeature));
  }
} RsaCryptoFeatureRegistration;

}  // namespace

FRsaCryptoFeature& GetRsaCryptoFeature() {
  return RsaCryptoFeature;
}

const FNameKey& GetRsaCryptoFeatureKey() {
  // A function-local static is built on its first call, so the key already exists when the
  // registration above uses it, whatever the initialisation order across files.
  static const FNameKey Key(RsaCryptoFeatureName);
  return Key;
}

FCryptoContext& FRsaCryptoFeature::GetContext() {
  // The context is null at start and after ReleaseContext, so the next request makes a new one.
  if (!Context) {
    FModuleRegistry& Modules = FModuleRegistry::Get();
    const FNameKey ModuleName(u"PlatformCrypto");
    // The module is loaded only when absent, so that its ShutDown will later release the context
    // made here.
    if (Modules.FindLoadedModule(ModuleName) == nullptr) {
      Modules.LoadModule(ModuleName);
    }
    // CreateCryptoContext is static and uses no module state.
    Context = FCryptoProviderModule::CreateCryptoContext();
  }
  return *Context;
}

void FRsaCryptoFeature::ReleaseContext() {
  // Resetting an already empty pointer does nothing, so repeated shut-downs are harmless.
  Context.reset();
}

RsaKeyHandle FRsaCryptoFeature::CreateRsaKey(FByteView PublicExponent, FByteView PrivateExponent,
                                             FByteView Modulus) {
  // Like every operation below, this goes through GetContext, so any of them may be the first
  // request that loads the module.
  return GetContext().CreateRsaKey(PublicExponent, PrivateExponent, Modulus);
}

void FRsaCryptoFeature::FreeRsaKey(RsaKeyHandle Key) {
  GetContext().FreeRsaKey(Key);
}

int32 FRsaCryptoFeature::GetRsaKeySize(RsaKeyHandle Key) {
  return GetContext().GetRsaKeySize(Key);
}

int32 FRsaCryptoFeature::GetRsaMaxDataSize(RsaKeyHandle Key) {
  return GetContext().GetRsaMaxDataSize(Key);
}

int32 FRsaCryptoFeature::RsaEncryptPublic(FByteView Source, TArray<uint8>& Destination,
                                          RsaKeyHandle Key) {
  return GetContext().RsaEncryptPublic(Source, Destination, Key);
}

int32 FRsaCryptoFeature::RsaEncryptPrivate(FByteView Source, TArray<uint8>& Destination,
                                           RsaKeyHandle Key) {
  return GetContext().RsaEncryptPrivate(Source, Destination, Key);
}

int32 FRsaCryptoFeature::RsaDecryptPublic(FByteView Source, TArray<uint8>& Destination,
                                          RsaKeyHandle Key) {
  return GetContext().RsaDecryptPublic(Source, Destination, Key);
}

int32 FRsaCryptoFeature::RsaDecryptPrivate(FByteView Source, TArray<uint8>& Destination,
                                           RsaKeyHandle Key) {
  return GetContext().RsaDecryptPrivate(Source, Destination, Key);
}
