// FFeatureRegistry: named services (features) that code publishes and other code finds by name.
#pragma once

#include "CoreTypes.h"
#include "containers/Array.h"
#include "modules/ListenerList.h"
#include "modules/NameKey.h"

// A name may have several implementations, each pointer at most once. The registry never calls
// or frees an implementation. Not locked: registration happens during static construction and
// module shutdown, queries from one thread at a time.
class FFeatureRegistry {
 public:
  // Constant: the process's registry is usable before any constructor has run.
  constexpr FFeatureRegistry() = default;
  virtual ~FFeatureRegistry();
  FFeatureRegistry(const FFeatureRegistry&) = delete;
  FFeatureRegistry& operator=(const FFeatureRegistry&) = delete;

  // The process's registry, in static storage.
  static FFeatureRegistry& Get();

  virtual int32 CountFeatureImplementations(FNameKey Name) const;
  // In order of registration; null when Index is not in [0, count).
  virtual void* GetFeatureImplementation(FNameKey Name, int32 Index) const;
  // Adds the pair unless present, then tells the "registered" listeners either way.
  virtual void RegisterFeature(FNameKey Name, void* Implementation);
  // Removes the pair if present, then tells the "unregistered" listeners either way.
  virtual void UnregisterFeature(FNameKey Name, void* Implementation);
  virtual TListenerList<FNameKey, void*>& OnFeatureRegistered();
  virtual TListenerList<FNameKey, void*>& OnFeatureUnregistered();

 private:
  struct FImplementation {
    FNameKey Name;
    void* Implementation;
  };

  TArray<FImplementation> Implementations;
  TListenerList<FNameKey, void*> Registered;
  TListenerList<FNameKey, void*> Unregistered;
};
