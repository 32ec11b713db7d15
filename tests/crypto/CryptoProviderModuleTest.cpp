// The crypto module's registrations: "PlatformCrypto" and its two plain companions, and the RSA
// feature that is published before main and loads the module on its first request.
#include <gtest/gtest.h>

#include "CryptoProviderModule.h"
#include "RsaCryptoFeature.h"
#include "WycheproofVectors.h"
#include "modules/FeatureRegistry.h"
#include "modules/ModuleRegistry.h"
#include "modules/NameKey.h"

namespace {

// The state before main ends its static set-up: module not loaded, feature registered without a
// context. Tests that an earlier test in the same process loaded the module start from there.
void ReturnToUnloadedState() {
  const FNameKey ModuleName(u"PlatformCrypto");
  const FNameKey FeatureName(u"EngineCryptoFeature");
  FFeatureRegistry& Features = FFeatureRegistry::Get();
  void* Feature = Features.GetFeatureImplementation(FeatureName, 0);
  if (FModuleRegistry::Get().UnloadModuleEntry(ModuleName)) {
    Features.RegisterFeature(FeatureName, Feature);
  }
}

}  // namespace

TEST(CryptoProviderModuleTest, FeatureAnswersBeforeLoadAndLoadsTheModule) {
  ReturnToUnloadedState();
  FModuleRegistry& Modules = FModuleRegistry::Get();
  FFeatureRegistry& Features = FFeatureRegistry::Get();
  const FNameKey ModuleName(u"PlatformCrypto");
  const FNameKey FeatureName(u"EngineCryptoFeature");
  ASSERT_EQ(Modules.FindLoadedModule(ModuleName), nullptr);

  ASSERT_EQ(Features.CountFeatureImplementations(FeatureName), 1);
  auto* Feature =
      static_cast<IRsaCryptoFeature*>(Features.GetFeatureImplementation(FeatureName, 0));
  ASSERT_NE(Feature, nullptr);
  EXPECT_EQ(Modules.FindLoadedModule(ModuleName), nullptr);

  // The first request loads the module; later ones work on the same context.
  FRsaVectorKey KeyBytes;
  std::vector<FRsaVector> Vectors;
  ASSERT_TRUE(LoadRsaVectors(KeyBytes, Vectors));
  RsaKeyHandle Key = Feature->CreateRsaKey(
      ViewOf(KeyBytes.PublicExponent), ViewOf(KeyBytes.PrivateExponent), ViewOf(KeyBytes.Modulus));
  IRuntimeModule* Loaded = Modules.FindLoadedModule(ModuleName);
  ASSERT_NE(Loaded, nullptr);
  EXPECT_NE(dynamic_cast<FCryptoProviderModule*>(Loaded), nullptr);
  EXPECT_EQ(Modules.LoadModule(FNameKey(u"platformcrypto")), Loaded);

  ASSERT_NE(Key, nullptr);
  EXPECT_EQ(Feature->GetRsaKeySize(Key), 256);
  EXPECT_EQ(Feature->GetRsaMaxDataSize(Key), 245);
  const FBytes Message = {'Q', 'u', 'a', 'r', 'n', 'e', 'l'};
  TArray<uint8> Ciphertext, Plaintext;
  ASSERT_EQ(Feature->RsaEncryptPublic(ViewOf(Message), Ciphertext, Key), 256);
  ASSERT_EQ(
      Feature->RsaDecryptPrivate(FByteView(Ciphertext.GetData(), Ciphertext.Num()), Plaintext, Key),
      7);
  EXPECT_EQ(FBytes(Plaintext.begin(), Plaintext.end()), Message);
  Feature->FreeRsaKey(Key);
}

TEST(CryptoProviderModuleTest, LoadsByNameInAnyCase) {
  FModuleRegistry& Modules = FModuleRegistry::Get();
  struct FCase {
    const char* Label;
    const TCHAR* Name;
  };
  const FCase Cases[] = {
      {"platformcrypto", u"platformcrypto"},
      {"PlatformCryptoTypes", u"PlatformCryptoTypes"},
      {"PLATFORMCRYPTOOPENSSL", u"PLATFORMCRYPTOOPENSSL"},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Label);
    IRuntimeModule* Module = Modules.LoadModule(FNameKey(C.Name));
    ASSERT_NE(Module, nullptr);
    EXPECT_EQ(Modules.FindLoadedModule(FNameKey(C.Name)), Module);
  }
  auto* Crypto =
      dynamic_cast<FCryptoProviderModule*>(Modules.FindLoadedModule(FNameKey(u"PlatformCrypto")));
  ASSERT_NE(Crypto, nullptr);
  std::unique_ptr<FCryptoContext> First = Crypto->CreateCryptoContext();
  std::unique_ptr<FCryptoContext> Second = Crypto->CreateCryptoContext();
  ASSERT_NE(First, nullptr);
  EXPECT_NE(First, Second);
}

TEST(CryptoProviderModuleTest, UnloadWithdrawsTheFeature) {
  FModuleRegistry& Modules = FModuleRegistry::Get();
  FFeatureRegistry& Features = FFeatureRegistry::Get();
  const FNameKey ModuleName(u"PlatformCrypto");
  const FNameKey FeatureName(u"EngineCryptoFeature");
  ASSERT_EQ(Features.CountFeatureImplementations(FeatureName), 1);
  void* Feature = Features.GetFeatureImplementation(FeatureName, 0);
  ReturnToUnloadedState();
  // A request makes the feature's context, which the shut-down must release.
  EXPECT_EQ(static_cast<IRsaCryptoFeature*>(Feature)->GetRsaKeySize(nullptr), -1);
  ASSERT_NE(Modules.FindLoadedModule(ModuleName), nullptr);

  EXPECT_TRUE(Modules.UnloadModuleEntry(ModuleName, false));
  EXPECT_EQ(Modules.FindLoadedModule(ModuleName), nullptr);
  EXPECT_EQ(Features.CountFeatureImplementations(FeatureName), 0);

  // Leave the feature registered, as in a fresh process, for any test that runs after this one.
  Features.RegisterFeature(FeatureName, Feature);
}
