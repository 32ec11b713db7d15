// TListenerList: callbacks told about changes, newest first, that may come and go while they run.
#pragma once

#include <functional>
#include <utility>

#include "CoreTypes.h"
#include "containers/Array.h"

// Not locked: a list belongs to one thread at a time. A listener may add or remove listeners
// (itself included) while it is being called; one added then is not called for that change, one
// removed then is not called again and leaves the list once the change has been told to all.
// Constant-initialisable, so a list in static storage works before any constructor has run.
template <typename... ArgTypes>
class TListenerList {
 public:
  using FCallback = std::function<void(ArgTypes...)>;

  constexpr TListenerList() = default;
  TListenerList(const TListenerList&) = delete;
  TListenerList& operator=(const TListenerList&) = delete;

  // Returns the handle that Remove takes; never 0.
  uint64 Add(FCallback Callback) {
    const uint64 Handle = NextHandle++;
    Listeners.Add(FListener{Handle, std::move(Callback)});
    return Handle;
  }

  // False when no listener has the handle.
  bool Remove(uint64 Handle) {
    for (FListener& Listener : Listeners) {
      if (Handle != 0 && Listener.Handle == Handle) {
        Listener.Handle = 0;
        if (NotifyDepth == 0) {
          DropRemoved();
        }
        return true;
      }
    }
    return false;
  }

  int32 Num() const {
    int32 Count = 0;
    for (const FListener& Listener : Listeners) {
      Count += Listener.Handle != 0 ? 1 : 0;
    }
    return Count;
  }

  // Calls every listener, the most recently added first.
  void Notify(ArgTypes... Args) {
    ++NotifyDepth;
    for (int32 Index = Listeners.Num() - 1; Index >= 0; --Index) {
      if (Listeners[Index].Handle == 0) {
        continue;
      }
      // A copy, since the list may grow, and so move, while the listener runs.
      const FCallback Callback = Listeners[Index].Callback;
      Callback(Args...);
    }
    if (--NotifyDepth == 0) {
      DropRemoved();
    }
  }

  void Empty() { Listeners.Empty(); }

 private:
  struct FListener {
    uint64 Handle;
    FCallback Callback;
  };

  void DropRemoved() {
    for (int32 Index = Listeners.Num() - 1; Index >= 0; --Index) {
      if (Listeners[Index].Handle == 0) {
        Listeners.RemoveAt(Index);
      }
    }
  }

  TArray<FListener> Listeners;
  uint64 NextHandle = 1;
  int32 NotifyDepth = 0;
};
