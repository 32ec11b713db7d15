// A module registered by a library of its own, in a file that nothing refers to.
#include "modules/PlainModule.h"
#include "modules/StaticModuleRegistration.h"

namespace {
const FStaticModuleRegistration ProbeRegistration(u"RegistrationProbe", &FPlainModule::Create);
}  // namespace
