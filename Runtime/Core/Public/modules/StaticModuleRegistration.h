// FStaticModuleRegistration: registers a linked module with the module registry before main.
#pragma once

#include "CoreTypes.h"
#include "modules/ModuleRegistry.h"

// Define one at namespace scope per module, with a literal name:
//   const FStaticModuleRegistration Registration(u"Name", &FPlainModule::Create);
// The library that holds it must be linked whole (quarnel_keep_static_registrations in CMake), or
// the linker drops the unreferenced object and the module is never registered.
class FStaticModuleRegistration {
 public:
  FStaticModuleRegistration(const TCHAR* Name, FModuleInitializer Initializer);
};
