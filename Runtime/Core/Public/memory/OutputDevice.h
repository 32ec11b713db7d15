// FOutputDevice: a sink for diagnostic text (allocator statistics, console command replies).
#pragma once

#include "CoreTypes.h"

class FOutputDevice {
 public:
  virtual ~FOutputDevice() = default;

  // Receives one line of text, without a line break.
  virtual void Log(const TCHAR* Text) = 0;
};
