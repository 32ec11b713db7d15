// EStorageHeaderFault: why a storage file header was refused, for the caller to name.
#pragma once

#include "CoreTypes.h"

enum class EStorageHeaderFault : uint8 {
  None,
  WrongMagic,
  // A Quillhold header size below the fixed fields or past the end of the file.
  WrongHeaderSize,
  VersionMismatch,
  // A read error, or any other refused field.
  InputError,
};
