// Turning the key text into the 32-byte AES-256 key, mixed with the user id in Vornhold mode.
#include "PrintMessage.h"
#include "StorageFileTool.h"
#include "codecs/HexCodec.h"
#include "strings/AnsiConversion.h"

namespace {
constexpr int32 KeySize = 32;
}  // namespace

TArray<uint8> FStorageFileTool::DecodeKey() const {
  TArray<uint8> KeyBytes;
  // The size is judged on the narrowed text: one byte per character, whatever the character.
  const FAnsiTextBuffer NarrowKey(Key.Text());
  bool bOddLength = false;
  if (HexDecodedSize(NarrowKey.Get(), bOddLength) != KeySize) {
    PrintMessage(
        "Error: bad encryption key provided, wrong size. Must be 64 base-64 characters.\n");
    return KeyBytes;
  }
  // Decoded from the wide text, where a character above 127 cannot pass for a digit.
  KeyBytes.SetNum(KeySize);
  DecodeHexText(Key, KeyBytes.GetData());
  return KeyBytes;
}

TArray<uint8> FStorageFileTool::PrepareVornholdKey() const {
  TArray<uint8> KeyBytes = DecodeKey();
  for (int32 Index = 0; Index < KeyBytes.Num() && Index < User.Length(); ++Index) {
    KeyBytes[Index] ^= static_cast<uint8>(User[Index] & 0xFF);
  }
  return KeyBytes;
}
