// The runtime's one stored command line, which components consult for switches and values, and
// the threading question answered from it.
#pragma once

#include <mutex>

#include "CoreTypes.h"

// A zero-terminated copy of a command line in a fixed buffer. The process-wide instance behind
// the free functions below is static and never freed; other instances serve tests.
class FCoreCommandLine {
 public:
  static constexpr int32 BufferSize = 16384;

  constexpr FCoreCommandLine() = default;
  FCoreCommandLine(const FCoreCommandLine&) = delete;
  FCoreCommandLine& operator=(const FCoreCommandLine&) = delete;

  // Copies at most BufferSize - 1 characters (the rest is cut silently; null stores the empty
  // text) and marks the store as set. Returns true. Not locked: store before readers exist.
  bool Store(const TCHAR* Text);
  // The stored text. Reading before the first store is a fatal error.
  const TCHAR* Read() const;
  bool IsSet() const { return bIsSet; }
  // True unless the stored text holds the switch "nothreading". Before the first store the answer
  // is true and nothing is fixed; the first call after it fixes the answer for good.
  bool CanUseThreads();

 private:
  TCHAR Buffer[BufferSize] = {};
  bool bIsSet = false;
  bool bCanUseThreads = true;
  std::once_flag ThreadsDecided;
};

// The process-wide store.
bool StoreCommandLine(const TCHAR* Text);
const TCHAR* ReadCommandLine();
bool IsCommandLineSet();
bool CanUseThreads();
