// The plain module: every default of IRuntimeModule.
#include "modules/PlainModule.h"

IRuntimeModule* FPlainModule::Create() {
  return new FPlainModule;
}
