/*
 * Tests a registry that files implementation pointers under a name key that ignores case. A
 * repeated name and pointer pair is stored once, but the registered event fires on every call.
 * Lookups by index give null out of range, and unregistering fires its event even when nothing was
 * removed. The last test uses the process-wide instance from Get to show that a registration made
 * before main is kept; the others build their own registry.
 */
#include "modules/FeatureRegistry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// These two ints serve only as distinct addresses to register; their values are never read.
int ImplementationA = 0;
int ImplementationB = 0;

// Registers from a static constructor, which may run before the registry's own file is set up.
struct FEarlyRegistration {
  FEarlyRegistration() {
    FFeatureRegistry::Get().RegisterFeature("FeatureRegistryTestEarly", &ImplementationA);
  }
};
// A namespace-scope constant runs its constructor during static initialization, so
// ProcessRegistryKeepsRegistrationsMadeBeforeMain can check that this early registration survived.
const FEarlyRegistration EarlyRegistration;
}  // namespace

TEST(FeatureRegistryTest, SamePairCountsOnceAndNotifiesEveryTime) {
  FFeatureRegistry Registry;
  std::vector<void*> Told;
  Registry.OnFeatureRegistered().Add(
      [&Told](FNameKey, void* Implementation) { Told.push_back(Implementation); });
  const FNameKey Name(u"Feature");
  Registry.RegisterFeature(Name, &ImplementationA);
  // "FEATURE" differs from "Feature" only in case, so it keys the same entry and the pair is not
  // stored again, yet the listener still runs, giving two entries in Told.
  Registry.RegisterFeature(u"FEATURE", &ImplementationA);
  EXPECT_EQ(Registry.CountFeatureImplementations(Name), 1);
  EXPECT_EQ(Told, (std::vector<void*>{&ImplementationA, &ImplementationA}));

  Registry.RegisterFeature(Name, &ImplementationB);
  // Registering ImplementationB under another name leaves Name's count alone, so only the call
  // just above raises it from 1 to 2.
  Registry.RegisterFeature(u"OtherFeature", &ImplementationB);
  EXPECT_EQ(Registry.CountFeatureImplementations(Name), 2);
  // Indexes follow registration order: A was added first, so it is at 0 and B at 1.
  EXPECT_EQ(Registry.GetFeatureImplementation(Name, 0), &ImplementationA);
  EXPECT_EQ(Registry.GetFeatureImplementation(Name, 1), &ImplementationB);
  // Both an index one past the end and a negative index give null rather than failing.
  EXPECT_EQ(Registry.GetFeatureImplementation(Name, 2), nullptr);
  EXPECT_EQ(Registry.GetFeatureImplementation(Name, -1), nullptr);
  EXPECT_EQ(Registry.GetFeatureImplementation(u"NoSuchFeature", 0), nullptr);
}

TEST(FeatureRegistryTest, UnregisterRemovesThePairAndAlwaysNotifies) {
  FFeatureRegistry Registry;
  int Told = 0;
  Registry.OnFeatureUnregistered().Add([&Told](FNameKey, void*) { ++Told; });
  const FNameKey Name(u"Feature");
  Registry.RegisterFeature(Name, &ImplementationA);
  Registry.RegisterFeature(Name, &ImplementationB);

  Registry.UnregisterFeature(Name, &ImplementationB);
  Registry.UnregisterFeature(Name, &ImplementationB);
  // The second unregister finds nothing to remove and the third names a feature never registered,
  // yet all three calls notify, so Told reaches 3.
  Registry.UnregisterFeature(u"OtherFeature", &ImplementationA);
  EXPECT_EQ(Told, 3);
  EXPECT_EQ(Registry.CountFeatureImplementations(Name), 1);
  EXPECT_EQ(Registry.GetFeatureImplementation(Name, 0), &ImplementationA);
}

TEST(FeatureRegistryTest, ProcessRegistryKeepsRegistrationsMadeBeforeMain) {
  EXPECT_EQ(FFeatureRegistry::Get().CountFeatureImplementations(u"FeatureRegistryTestEarly"), 1);
  EXPECT_EQ(FFeatureRegistry::Get().GetFeatureImplementation(u"FeatureRegistryTestEarly", 0),
            &ImplementationA);
}
