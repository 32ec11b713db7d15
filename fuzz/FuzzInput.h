// FFuzzInput: the fuzz input read front to back as the numbers, bytes and texts a target needs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CoreTypes.h"
#include "containers/Array.h"
#include "strings/WideString.h"

// Reads past the end give zeros and empty results, so every input is usable whatever its length.
// Seeds stay easy to write by hand: numbers are little-endian and texts are mostly plain ASCII.
class FFuzzInput {
 public:
  FFuzzInput(const uint8_t* InData, size_t InSize) : Data(InData), Size(InSize) {}

  bool IsEmpty() const { return Offset >= Size; }
  size_t Remaining() const { return Size - Offset; }

  uint8 TakeByte() { return IsEmpty() ? 0 : Data[Offset++]; }

  uint16 TakeUInt16() {
    const uint16 Low = TakeByte();
    return static_cast<uint16>(Low | (TakeByte() << 8));
  }

  // Up to Count bytes: fewer when the input ends first.
  TArray<uint8> TakeBytes(size_t Count) {
    TArray<uint8> Bytes;
    const size_t Taken = Count < Remaining() ? Count : Remaining();
    Bytes.Append(Data + Offset, static_cast<int32>(Taken));
    Offset += Taken;
    return Bytes;
  }

  TArray<uint8> TakeRest() { return TakeBytes(Remaining()); }

  // Text up to the next zero byte, which is consumed, or to the end of the input. A byte below
  // 0x80 is that ASCII character; a byte of 0x80 or more makes the two bytes after it one 16-bit
  // unit (high byte first), so every unit but zero can occur. A unit of zero ends the text.
  FWideString TakeText() {
    TArray<TCHAR> Units;
    while (!IsEmpty()) {
      const uint8 Byte = TakeByte();
      if (Byte == 0) {
        break;
      }
      if (Byte < 0x80) {
        Units.Add(static_cast<TCHAR>(Byte));
        continue;
      }
      const uint16 High = TakeByte();
      const TCHAR Unit = static_cast<TCHAR>((High << 8) | TakeByte());
      if (Unit == 0) {
        break;
      }
      Units.Add(Unit);
    }
    return FWideString(Units.GetData(), Units.Num());
  }

 private:
  const uint8_t* Data;
  size_t Size;
  size_t Offset = 0;
};
