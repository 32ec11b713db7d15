// The modules linked into every program of this runtime, registered before main. Only the
// registration objects live here; nothing refers to them, so the library is linked whole.
#include "modules/PlainModule.h"
#include "modules/StaticModuleRegistration.h"

namespace {
// The runtime's own foundation modules cannot be unloaded and loaded again while they are in use.
class FFoundationModule final : public FPlainModule {
 public:
  bool SupportsReloading() const override { return false; }
  static IRuntimeModule* Create() { return new FFoundationModule; }
};

// The subsystems behind most of these names are never started by this program, so their modules
// run no code of their own. The three crypto modules register with the crypto code.
const FStaticModuleRegistration Registrations[] = {
    {u"Core", &FFoundationModule::Create},
    {u"Analytics", &FPlainModule::Create},
    {u"SSL", &FPlainModule::Create},
    {u"Sockets", &FPlainModule::Create},
    {u"HTTP", &FPlainModule::Create},
    {u"Json", &FFoundationModule::Create},
    {u"AnalyticsEvents", &FPlainModule::Create},
    {u"WebSockets", &FPlainModule::Create},
    {u"ThreadedTickWebSocket", &FPlainModule::Create},
    {u"Stomp", &FPlainModule::Create},
    {u"PosixShim", &FPlainModule::Create},
};
}  // namespace
