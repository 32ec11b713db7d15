// The version report: the build's own version and the libraries it stands on.
#include "ToolVersion.h"

#include "CryptoProviderModule.h"
#include "PrintMessage.h"
#include "QuarnelBuildVersion.h"
#include "memory/ScalableAllocator.h"

bool AsksForVersion(const FOptionMap& Options) {
  return Options.Contains(FWideString(u"-version")) || Options.Contains(FWideString(u"--version"));
}

void PrintVersion() {
  PrintMessage("Quarnel %s\n%s\nTBB %s (built with)\n", QUARNEL_VERSION_TEXT,
               FCryptoProviderModule::GetLibraryVersion(), FScalableAllocator::GetLibraryVersion());
}
