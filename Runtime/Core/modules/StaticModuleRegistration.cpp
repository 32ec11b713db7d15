// Static module registration: queues the module in the process's registry.
#include "modules/StaticModuleRegistration.h"

FStaticModuleRegistration::FStaticModuleRegistration(const TCHAR* Name,
                                                     FModuleInitializer Initializer) {
  FModuleRegistry::Get().AddPendingRegistration(Name, Initializer);
}
