// Names header faults in test failures instead of printing their bytes.
#pragma once

#include <ostream>

#include "StorageHeaderFault.h"

inline void PrintTo(EStorageHeaderFault Fault, std::ostream* Stream) {
  static const char* const Names[] = {"None", "WrongMagic", "WrongHeaderSize", "VersionMismatch",
                                      "InputError"};
  *Stream << Names[static_cast<int>(Fault)];
}
