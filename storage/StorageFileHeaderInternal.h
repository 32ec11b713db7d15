// The step rule both storage file headers read by.
#pragma once

#include "archives/Archive.h"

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
