/*
 * Hashes wide text without regard to case. Each character is upper-cased in ASCII and fed to a
 * table-driven CRC-style update, low byte first, then high byte. The hash starts from 0 and is not
 * inverted at the end.
 */
#include "containers/TextHash.h"

#include <array>

#include "AsciiCase.h"

namespace {
constexpr std::array<uint32, 256> MakeCrcTable() {
  std::array<uint32, 256> Table{};
  for (uint32 Index = 0; Index < 256; ++Index) {
    uint32 Value = Index << 24;
    for (int Bit = 0; Bit < 8; ++Bit) {
      Value = (Value & 0x80000000u) ? (Value << 1) ^ 0x04C11DB7u : Value << 1;
    }
    Table[Index] = Value;
  }
  return Table;
}

constexpr std::array<uint32, 256> CrcTable = MakeCrcTable();
// Checks the generated table at compile time against two known entries.
static_assert(CrcTable[1] == 0x04C11DB7u && CrcTable[2] == 0x09823B6Eu);
}  // namespace

uint32 HashTextNoCase(const TCHAR* Text, int32 Count) {
  uint32 Hash = 0;
  for (int32 Index = 0; Index < Count; ++Index) {
    const uint32 Char = ToUpperAscii(Text[Index]);
    Hash = (Hash >> 8) ^ CrcTable[(Hash ^ (Char & 0xFF)) & 0xFF];
    Hash = (Hash >> 8) ^ CrcTable[(Hash ^ (Char >> 8)) & 0xFF];
  }
  return Hash;
}
