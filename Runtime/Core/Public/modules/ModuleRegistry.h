// FModuleRegistry: makes, starts and keeps the module objects of the linked modules, by name.
#pragma once

#include <memory>

#include "CoreTypes.h"
#include "containers/Array.h"
#include "containers/HashMap.h"
#include "memory/CriticalSection.h"
#include "modules/ListenerList.h"
#include "modules/NameKey.h"
#include "modules/RuntimeModule.h"

// Returns a newly allocated module object, or null.
using FModuleInitializer = IRuntimeModule* (*)();

enum class EModuleChangeReason : uint32 {
  Loaded = 0,
  Unloaded = 1,
  EntryAdded = 2,
};

// Linked modules register (name, initializer) before main (FStaticModuleRegistration); the
// registry makes a module's object the first time the module is loaded and keeps it until it is
// unloaded. Looking up and adding entries is safe from any thread; loading and unloading are done
// by one thread at a time, and no lock is held while module code or a listener runs. Module
// objects belong to the registry: destroying it destroys them without ShutDown.
class FModuleRegistry {
 public:
  FModuleRegistry();
  ~FModuleRegistry();
  FModuleRegistry(const FModuleRegistry&) = delete;
  FModuleRegistry& operator=(const FModuleRegistry&) = delete;

  // The process's registry, made by the first call and destroyed at exit. An exit handler
  // unloads "Sockets" before that (see UnloadModulesAtExit).
  static FModuleRegistry& Get();

  // Queues a registration; Name must stay alive (a literal) until the next LoadModule. A later
  // registration under an equal name replaces the earlier one. Not locked: meant for static
  // construction, which runs on one thread.
  void AddPendingRegistration(const TCHAR* Name, FModuleInitializer Initializer);

  // The module's object, made and started on the first call. Null, without a message, when
  // nothing is registered under the name or its initializer made nothing; the entry stays.
  IRuntimeModule* LoadModule(FNameKey Name);
  // The module's object if it is loaded; never loads.
  IRuntimeModule* FindLoadedModule(FNameKey Name);
  bool HasLoadedModule(FNameKey Name);
  // Calls ShutDown and destroys the object; the entry stays and a later LoadModule makes a new
  // object. bAtExit marks the entry and tells no listener. False when nothing was loaded.
  bool UnloadModuleEntry(FNameKey Name, bool bAtExit = false);
  // Makes an entry without object unless one exists; the none name never gets one.
  void AddModuleEntry(FNameKey Name);

  // Told (name, reason) after a load, an unload and a new entry.
  TListenerList<FNameKey, EModuleChangeReason>& OnModulesChanged() { return ModulesChanged; }

  // What the exit handler of Get does: unloads "Sockets" with the at-exit flag if it is loaded.
  void UnloadModulesAtExit();

 private:
  struct FModuleEntry;
  struct FPendingRegistration {
    const TCHAR* Name;
    FModuleInitializer Initializer;
  };

  std::shared_ptr<FModuleEntry> FindEntry(FNameKey Name);
  void FoldPendingRegistrations();

  FCriticalSection Lock;
  THashMap<FNameKey, std::shared_ptr<FModuleEntry>> Modules;  // guarded by Lock
  // Registrations arrive before main, so the first ones need no allocation.
  TInlineArray<FPendingRegistration, 16> Pending;
  THashMap<FNameKey, FModuleInitializer> Initializers;
  TListenerList<FNameKey, EModuleChangeReason> ModulesChanged;
};
