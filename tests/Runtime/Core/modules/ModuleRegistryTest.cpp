/*
 * Tests a module registry where names are first registered as pending name and factory pairs.
 * LoadModule makes an entry for the name, runs the factory, calls StartUp and keeps the object, so
 * later loads under any casing return it. The fixture resets the global FCounts before each test
 * so the counted module's construction, StartUp, ShutDown and destruction can be checked. Record
 * logs each change event as "reason:name". The last two tests use the process-wide registry,
 * filled with the runtime's modules before main.
 */
#include "modules/ModuleRegistry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "modules/PlainModule.h"

namespace {
// Counts what the registry does with its objects.
struct FCounts {
  int Made = 0;
  int StartUps = 0;
  int ShutDowns = 0;
  int Destroyed = 0;
};
// FCounts is global so the static Create and the module's own members can reach it without a
// fixture pointer; SetUp resets it before each test.
FCounts Counts;

class FCountedModule : public IRuntimeModule {
 public:
  FCountedModule() { ++Counts.Made; }
  ~FCountedModule() override { ++Counts.Destroyed; }
  void StartUp() override { ++Counts.StartUps; }
  void ShutDown() override { ++Counts.ShutDowns; }
  static IRuntimeModule* Create() { return new FCountedModule; }
};

class FOtherModule : public IRuntimeModule {
 public:
  static IRuntimeModule* Create() { return new FOtherModule; }
};

// A factory that yields no object, to test a name that is registered but makes nothing.
IRuntimeModule* MakeNothing() {
  return nullptr;
}

class ModuleRegistryTest : public testing::Test {
 protected:
  void SetUp() override { Counts = FCounts(); }

  // Records every change as "reason:name".
  void Record() {
    // The reason is logged as its number; in these tests 2 follows a new entry, 0 a load and 1 an
    // unload.
    Registry.OnModulesChanged().Add([this](FNameKey Name, EModuleChangeReason Reason) {
      const FWideString Text = Name.ToString();
      // Each UTF-16 unit becomes one char, which keeps the ASCII names used here readable.
      Changes.push_back(std::to_string(static_cast<uint32>(Reason)) + ":" +
                        std::string(Text.Text(), Text.Text() + Text.Length()));
    });
  }

  FModuleRegistry Registry;
  std::vector<std::string> Changes;
};
}  // namespace

TEST_F(ModuleRegistryTest, LoadsOnceAndFindsByAnyCase) {
  Registry.AddPendingRegistration(u"Counted", &FCountedModule::Create);
  // Registration alone makes nothing: no object exists until LoadModule runs.
  EXPECT_EQ(Registry.FindLoadedModule(u"Counted"), nullptr);

  IRuntimeModule* Module = Registry.LoadModule(u"Counted");
  ASSERT_NE(Module, nullptr);
  EXPECT_EQ(Registry.LoadModule(u"Counted"), Module);
  EXPECT_EQ(Registry.LoadModule(u"counted"), Module);
  EXPECT_EQ(Registry.FindLoadedModule(u"COUNTED"), Module);
  EXPECT_TRUE(Registry.HasLoadedModule(u"counted"));
  // Three loads under three casings ran the factory once and StartUp once.
  EXPECT_EQ(Counts.Made, 1);
  EXPECT_EQ(Counts.StartUps, 1);
}

TEST_F(ModuleRegistryTest, NothingToLoadLeavesAnEntryWithoutObject) {
  Registry.AddPendingRegistration(u"MakesNothing", &MakeNothing);
  Record();
  // An unknown name and a factory returning null behave alike: each load gives null and the second
  // load adds no second entry, as the logged changes show.
  for (const char16_t* Name : {u"NobodyRegisteredThis", u"MakesNothing"}) {
    SCOPED_TRACE(testing::Message() << "name " << (Name[0] == u'N' ? "unknown" : "null maker"));
    EXPECT_EQ(Registry.LoadModule(Name), nullptr);
    EXPECT_EQ(Registry.LoadModule(Name), nullptr);
    EXPECT_FALSE(Registry.HasLoadedModule(Name));
    // UnloadModuleEntry returns false when the entry holds no object.
    EXPECT_FALSE(Registry.UnloadModuleEntry(Name));
  }
  // One entry each, made once, and never loaded.
  EXPECT_EQ(Changes, (std::vector<std::string>{"2:NobodyRegisteredThis", "2:MakesNothing"}));
}

TEST_F(ModuleRegistryTest, NoneNameNeverGetsAnEntry) {
  // An empty registration name and a default FNameKey are both the none name: no entry is made, no
  // event fires and the factory never runs.
  Registry.AddPendingRegistration(u"", &FCountedModule::Create);
  Record();
  Registry.AddModuleEntry(FNameKey());
  EXPECT_EQ(Registry.LoadModule(FNameKey()), nullptr);
  EXPECT_TRUE(Changes.empty());
  EXPECT_EQ(Counts.Made, 0);
}

TEST_F(ModuleRegistryTest, UnloadThenLoadMakesANewObject) {
  Registry.AddPendingRegistration(u"Counted", &FCountedModule::Create);
  Record();
  ASSERT_NE(Registry.LoadModule(u"Counted"), nullptr);

  // Unloading calls ShutDown and then destroys the object. The entry itself stays, so a second
  // unload returns false.
  EXPECT_TRUE(Registry.UnloadModuleEntry(u"Counted"));
  EXPECT_EQ(Counts.ShutDowns, 1);
  EXPECT_EQ(Counts.Destroyed, 1);
  EXPECT_FALSE(Registry.HasLoadedModule(u"Counted"));
  EXPECT_FALSE(Registry.UnloadModuleEntry(u"Counted"));

  ASSERT_NE(Registry.LoadModule(u"Counted"), nullptr);
  EXPECT_EQ(Counts.Made, 2);
  EXPECT_EQ(Counts.StartUps, 2);
  EXPECT_EQ(Counts.ShutDowns, 1);
  // Trace: the first load adds the entry (2) and loads (0), unloading gives 1, and the reload
  // gives only 0 because the entry was kept.
  EXPECT_EQ(Changes,
            (std::vector<std::string>{"2:Counted", "0:Counted", "1:Counted", "0:Counted"}));
}

TEST_F(ModuleRegistryTest, LaterRegistrationUnderAnEqualNameWins) {
  Registry.AddPendingRegistration(u"Twice", &FCountedModule::Create);
  // "TWICE" is the same key as "Twice", so this factory replaces the first; Made staying 0 shows
  // the counting factory never ran.
  Registry.AddPendingRegistration(u"TWICE", &FOtherModule::Create);
  IRuntimeModule* Module = Registry.LoadModule(u"Twice");
  EXPECT_NE(dynamic_cast<FOtherModule*>(Module), nullptr);
  EXPECT_EQ(Counts.Made, 0);
}

TEST_F(ModuleRegistryTest, RegistrationsBeyondTheInlineRoomAllLoad) {
  std::vector<std::u16string> Names;
  // Forty distinct names, Many0 to Many39, are all registered before any is loaded, and each must
  // still load and start.
  for (int32 Index = 0; Index < 40; ++Index) {
    const std::string Digits = std::to_string(Index);
    Names.push_back(u"Many" + std::u16string(Digits.begin(), Digits.end()));
  }
  for (const std::u16string& Name : Names) {
    Registry.AddPendingRegistration(Name.c_str(), &FCountedModule::Create);
  }
  for (const std::u16string& Name : Names) {
    EXPECT_NE(Registry.LoadModule(Name.c_str()), nullptr);
  }
  EXPECT_EQ(Counts.StartUps, 40);
}

TEST_F(ModuleRegistryTest, ListenersAreToldNewestFirstAndMayLeave) {
  Registry.AddPendingRegistration(u"Counted", &FCountedModule::Create);
  std::vector<int> Calls;
  uint64 SecondHandle = 0;
  Registry.OnModulesChanged().Add([&Calls](FNameKey, EModuleChangeReason) { Calls.push_back(1); });
  // Listeners run newest first, so AddModuleEntry calls 2 then 1. Listener 2 removes itself during
  // its call, so the load reaches only 1, giving {2, 1, 1} and one listener left. SecondHandle is
  // captured by reference and set before any event fires.
  SecondHandle = Registry.OnModulesChanged().Add([&](FNameKey, EModuleChangeReason) {
    Calls.push_back(2);
    Registry.OnModulesChanged().Remove(SecondHandle);  // gone after its first call
  });
  Registry.AddModuleEntry(u"Counted");
  Registry.LoadModule(u"Counted");
  EXPECT_EQ(Calls, (std::vector<int>{2, 1, 1}));
  EXPECT_EQ(Registry.OnModulesChanged().Num(), 1);
}

TEST_F(ModuleRegistryTest, ExitUnloadShutsSocketsDownQuietly) {
  Registry.AddPendingRegistration(u"Sockets", &FCountedModule::Create);
  // Before Sockets is loaded, exit unloading has nothing to shut down.
  Registry.UnloadModulesAtExit();  // not loaded: nothing happens
  ASSERT_NE(Registry.LoadModule(u"Sockets"), nullptr);
  Record();
  // Exit unloading calls ShutDown on the loaded Sockets module and leaves it unloaded, but raises
  // no change events.
  Registry.UnloadModulesAtExit();
  EXPECT_EQ(Counts.ShutDowns, 1);
  EXPECT_FALSE(Registry.HasLoadedModule(u"Sockets"));
  EXPECT_TRUE(Changes.empty());
}

TEST_F(ModuleRegistryTest, DestroyingTheRegistryDestroysObjectsWithoutShutDown) {
  {
    // Destroying the registry destroys each loaded object without calling ShutDown, unlike
    // UnloadModuleEntry.
    FModuleRegistry Local;
    Local.AddPendingRegistration(u"Counted", &FCountedModule::Create);
    ASSERT_NE(Local.LoadModule(u"Counted"), nullptr);
  }
  EXPECT_EQ(Counts.Destroyed, 1);
  EXPECT_EQ(Counts.ShutDowns, 0);
}

// The process's registry holds every linked module of the runtime from before main.
TEST(ModuleRegistryGlobalTest, RuntimeModulesAreRegistered) {
  // Each row pairs a runtime module's name with whether it reports that it supports reloading.
  struct FCase {
    const char16_t* Name;
    bool bSupportsReloading;
  };
  const FCase Cases[] = {
      {u"Core", false},
      {u"Analytics", true},
      {u"SSL", true},
      {u"Sockets", true},
      {u"HTTP", true},
      {u"Json", false},
      {u"AnalyticsEvents", true},
      {u"WebSockets", true},
      {u"ThreadedTickWebSocket", true},
      {u"Stomp", true},
      {u"PosixShim", true},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    // Loading through Get needs no registration here; these names must already be registered in
    // the process registry.
    IRuntimeModule* Module = FModuleRegistry::Get().LoadModule(C.Name);
    ASSERT_NE(Module, nullptr);
    EXPECT_EQ(Module->SupportsReloading(), C.bSupportsReloading);
    EXPECT_TRUE(Module->SupportsAutomaticShutDown());
    EXPECT_FALSE(Module->IsProductModule());
  }
}

// EXPECT_EXIT runs the block in a child process. The process's Sockets module is unloaded and
// replaced by a probe whose ShutDown writes to stderr, and then std::exit(0) must lead to that
// ShutDown, which the matcher looks for in the output.
TEST(ModuleRegistryGlobalDeathTest, SocketsIsShutDownAtExit) {
  struct FSocketsProbe : IRuntimeModule {
    void ShutDown() override { std::fputs("Sockets shut down at exit\n", stderr); }
    static IRuntimeModule* Create() { return new FSocketsProbe; }
  };
  EXPECT_EXIT(
      {
        FModuleRegistry& Registry = FModuleRegistry::Get();
        Registry.UnloadModuleEntry(u"Sockets");
        Registry.AddPendingRegistration(u"Sockets", &FSocketsProbe::Create);
        Registry.LoadModule(u"Sockets");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "Sockets shut down at exit");
}
