// The module registry: entries shared by reference count, pending registrations folded on demand.
#include "modules/ModuleRegistry.h"

#include <atomic>
#include <cstdlib>
#include <utility>

// Entries are held by shared_ptr. A caller's copy from FindEntry therefore keeps the entry alive
// after the registry's lock is released.
struct FModuleRegistry::FModuleEntry {
  std::unique_ptr<IRuntimeModule> Module;
  bool bUnloadedAtExit = false;
  // Set once StartUp has returned, cleared before ShutDown; other threads may read it.
  std::atomic<bool> bReady{false};
};

namespace {
void UnloadRegisteredModulesAtExit() {
  FModuleRegistry::Get().UnloadModulesAtExit();
}
}  // namespace

FModuleRegistry::FModuleRegistry() = default;

FModuleRegistry::~FModuleRegistry() = default;

FModuleRegistry& FModuleRegistry::Get() {
  static FModuleRegistry Registry;
  // Registered after the registry is complete, so it runs before the registry is destroyed.
  static const bool bExitHandlerSet = std::atexit(&UnloadRegisteredModulesAtExit) == 0;
  (void)bExitHandlerSet;
  return Registry;
}

// Appends without taking Lock; nothing is keyed until FoldPendingRegistrations runs.
void FModuleRegistry::AddPendingRegistration(const TCHAR* Name, FModuleInitializer Initializer) {
  Pending.Add(FPendingRegistration{Name, Initializer});
}

void FModuleRegistry::FoldPendingRegistrations() {
  if (Pending.IsEmpty()) {
    return;
  }
  // The names become keys only now: before main the name table may not be usable yet.
  for (const FPendingRegistration& Registration : Pending) {
    Initializers.Add(FNameKey(Registration.Name), Registration.Initializer);
  }
  Pending.Empty();
}

// Returns a copy of the stored pointer, taken under Lock, or null when Name has no entry.
std::shared_ptr<FModuleRegistry::FModuleEntry> FModuleRegistry::FindEntry(FNameKey Name) {
  FScopeLock ScopeLock(Lock);
  const std::shared_ptr<FModuleEntry>* Found = Modules.Find(Name);
  return Found ? *Found : nullptr;
}

// The none name is ignored, and an existing entry is left alone. Listeners are notified outside
// the lock, and only when a new entry was actually added.
void FModuleRegistry::AddModuleEntry(FNameKey Name) {
  if (Name.IsNone()) {
    return;
  }
  {
    FScopeLock ScopeLock(Lock);
    if (Modules.Contains(Name)) {
      return;
    }
    Modules.Add(Name, std::make_shared<FModuleEntry>());
  }
  ModulesChanged.Notify(Name, EModuleChangeReason::EntryAdded);
}

// Order: return an already-loaded module; otherwise create the entry, fold pending registrations,
// look up the initializer, construct, StartUp, mark ready, notify. A missing initializer or a null
// result returns null and leaves the entry unloaded.
IRuntimeModule* FModuleRegistry::LoadModule(FNameKey Name) {
  std::shared_ptr<FModuleEntry> Entry = FindEntry(Name);
  if (Entry && Entry->Module) {
    return Entry->Module.get();
  }
  if (!Entry) {
    AddModuleEntry(Name);
    Entry = FindEntry(Name);
    if (!Entry) {
      return nullptr;  // the none name
    }
  }
  FoldPendingRegistrations();
  const FModuleInitializer* Found = Initializers.Find(Name);
  if (!Found) {
    return nullptr;
  }
  // Copied out of Initializers so the call does not go through a pointer into the map.
  const FModuleInitializer Initializer = *Found;
  Entry->Module.reset(Initializer());
  IRuntimeModule* Module = Entry->Module.get();
  if (!Module) {
    return nullptr;
  }
  Module->StartUp();
  Entry->bReady.exchange(true);
  ModulesChanged.Notify(Name, EModuleChangeReason::Loaded);
  return Module;
}

IRuntimeModule* FModuleRegistry::FindLoadedModule(FNameKey Name) {
  const std::shared_ptr<FModuleEntry> Entry = FindEntry(Name);
  return Entry ? Entry->Module.get() : nullptr;
}

bool FModuleRegistry::HasLoadedModule(FNameKey Name) {
  return FindLoadedModule(Name) != nullptr;
}

// Returns false when there is no entry or it holds no module. At exit, no listener is told; the
// entry is only marked.
bool FModuleRegistry::UnloadModuleEntry(FNameKey Name, bool bAtExit) {
  const std::shared_ptr<FModuleEntry> Entry = FindEntry(Name);
  if (!Entry || !Entry->Module) {
    return false;
  }
  Entry->bReady.exchange(false);
  Entry->Module->ShutDown();
  Entry->Module.reset();
  if (bAtExit) {
    Entry->bUnloadedAtExit = true;
  } else {
    ModulesChanged.Notify(Name, EModuleChangeReason::Unloaded);
  }
  return true;
}

// Only the "Sockets" entry is unloaded here. Every other loaded module stays as it is.
void FModuleRegistry::UnloadModulesAtExit() {
  UnloadModuleEntry(FNameKey(u"Sockets"), true);
}
