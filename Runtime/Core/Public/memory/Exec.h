// FExec: the console command hook that runtime services answer.
#pragma once

#include "CoreTypes.h"

class FOutputDevice;

class FExec {
 public:
  virtual ~FExec() = default;

  // True when the command was recognised and handled; what it prints goes to Output.
  virtual bool Exec(const TCHAR* Command, FOutputDevice& Output) = 0;
};
