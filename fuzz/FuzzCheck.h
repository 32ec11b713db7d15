// The check the fuzz targets state their properties with.
#pragma once

#include <cstdio>
#include <cstdlib>

// A property that does not hold reports itself and aborts, so libFuzzer keeps the input as a
// crash artifact that replays the failure.
#define FUZZ_CHECK(Condition)                                                                      \
  do {                                                                                             \
    if (!(Condition)) {                                                                            \
      std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #Condition); \
      std::abort();                                                                                \
    }                                                                                              \
  } while (false)
