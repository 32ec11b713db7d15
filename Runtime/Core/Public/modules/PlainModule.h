// FPlainModule: a module object with every default, for modules that run no code of their own.
#pragma once

#include "modules/RuntimeModule.h"

class FPlainModule : public IRuntimeModule {
 public:
  // An initializer for FStaticModuleRegistration: a new FPlainModule.
  static IRuntimeModule* Create();
};
