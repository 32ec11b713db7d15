// What the decryptions print for a storage file header they refuse.
#pragma once

#include "StorageHeaderFault.h"

// The message for Fault, with its line break; null for EStorageHeaderFault::None.
const char* GetHeaderFaultMessage(EStorageHeaderFault Fault);
