// The feature registry: a short list of (name, implementation) pairs in registration order.
#include "modules/FeatureRegistry.h"

namespace {
// Constant-initialised, so it works for registrations made by constructors that run before this
// file's own statics.
constinit FFeatureRegistry ProcessFeatureRegistry;
}  // namespace

FFeatureRegistry::~FFeatureRegistry() {
  // Left empty and usable: a static destructor that runs after this one may still unregister.
  Implementations.Empty();
  Registered.Empty();
  Unregistered.Empty();
}

FFeatureRegistry& FFeatureRegistry::Get() {
  return ProcessFeatureRegistry;
}

int32 FFeatureRegistry::CountFeatureImplementations(FNameKey Name) const {
  int32 Count = 0;
  for (const FImplementation& Entry : Implementations) {
    Count += Entry.Name == Name ? 1 : 0;
  }
  return Count;
}

void* FFeatureRegistry::GetFeatureImplementation(FNameKey Name, int32 Index) const {
  for (const FImplementation& Entry : Implementations) {
    if (Entry.Name == Name && Index-- == 0) {
      return Entry.Implementation;
    }
  }
  return nullptr;
}

void FFeatureRegistry::RegisterFeature(FNameKey Name, void* Implementation) {
  bool bPresent = false;
  for (const FImplementation& Entry : Implementations) {
    bPresent = bPresent || (Entry.Name == Name && Entry.Implementation == Implementation);
  }
  if (!bPresent) {
    Implementations.Add(FImplementation{Name, Implementation});
  }
  Registered.Notify(Name, Implementation);
}

void FFeatureRegistry::UnregisterFeature(FNameKey Name, void* Implementation) {
  for (int32 Index = 0; Index < Implementations.Num(); ++Index) {
    if (Implementations[Index].Name == Name &&
        Implementations[Index].Implementation == Implementation) {
      Implementations.RemoveAt(Index);
      break;
    }
  }
  Unregistered.Notify(Name, Implementation);
}

TListenerList<FNameKey, void*>& FFeatureRegistry::OnFeatureRegistered() {
  return Registered;
}

TListenerList<FNameKey, void*>& FFeatureRegistry::OnFeatureUnregistered() {
  return Unregistered;
}
