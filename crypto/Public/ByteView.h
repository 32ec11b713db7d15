// FByteView: a non-owning view of bytes that the crypto operations read from or write into.
#pragma once

#include "CoreTypes.h"

// Passed by value; never frees what it points to. The same view type serves inputs and outputs,
// so a view made from const bytes must only be given where the operation reads.
struct FByteView {
  uint8* Data = nullptr;
  int32 Count = 0;

  FByteView() = default;
  FByteView(uint8* InData, int32 InCount) : Data(InData), Count(InCount) {}
  FByteView(const uint8* InData, int32 InCount)
      : Data(const_cast<uint8*>(InData)), Count(InCount) {}
};
