// What the readers of both storage file headers share: the step rule and the failure messages.
#pragma once

#include "archives/Archive.h"

inline constexpr const char* WrongMagicMessage =
    "Error: Reading file with wrong magic number (possibly corrupted data).\n";
inline constexpr const char* VersionMismatchMessage =
    "Error: file version mismatch. Update decryption tool to latest version.\n";
inline constexpr const char* InputErrorMessage = "Error: Input error while reading file.\n";

// Ends each field's step: true when the next step may run, that is when the archive has no error
// and, if it reads, the field's test did not fail (bFailed), in which case the error is raised
// here.
inline bool PassHeaderStep(FArchive& Ar, bool bFailed) {
  if (Ar.HasError()) {
    return false;
  }
  if (Ar.IsReading() && bFailed) {
    Ar.RaiseError();
    return false;
  }
  return true;
}
