// ECryptoResult: the outcome of every crypto operation that can fail.
#pragma once

#include "CoreTypes.h"

// No failure carries a message or a library error code.
enum class ECryptoResult : int32 {
  Success = 0,
  Failure = 1,
};
