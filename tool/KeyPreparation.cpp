// Turning the key text into the 32-byte AES-256 key, mixed with the user id in Vornhold mode, and
// reading the key text from a key file.
#include "KeyFileInternal.h"
#include "KeyLineInternal.h"
#include "PrintMessage.h"
#include "StorageFileTool.h"
#include "codecs/HexCodec.h"
#include "strings/AnsiConversion.h"

namespace {

constexpr int32 KeySize = 32;
// A key line is 64 digits; the rest of a longer first line only has to show as a wrong size.
constexpr int32 KeyFileReadLimit = 4096;

}  // namespace

bool FStorageFileTool::ReadKeyFile() {
  FSecretBytes Buffer(KeyFileReadLimit);
  const int32 Read = ReadKeyFileStart(KeyFile.Text(), Buffer.GetData(), Buffer.Num());
  if (Read < 0) {
    return false;
  }
  WipeString(Key);
  Key = DecodeKeyLine(Buffer.GetData(), Read);
  return true;
}

FSecretBytes FStorageFileTool::DecodeKey() const {
  // The size is judged on the narrowed text: one byte per character, whatever the character.
  FSecretBytes NarrowKey(Key.Length() + 1);
  ConvertToAnsi(reinterpret_cast<ANSICHAR*>(NarrowKey.GetData()), Key.Length(), Key.Text(),
                Key.Length(), '?');
  bool bOddLength = false;
  if (HexDecodedSize(reinterpret_cast<const ANSICHAR*>(NarrowKey.GetData()), bOddLength) !=
      KeySize) {
    PrintMessage(
        "Error: bad encryption key provided, wrong size. Must be 64 base-64 characters.\n");
    return FSecretBytes();
  }
  // Decoded from the wide text, where a character above 127 cannot pass for a digit.
  FSecretBytes KeyBytes(KeySize);
  DecodeHexText(Key, KeyBytes.GetData());
  return KeyBytes;
}

FSecretBytes FStorageFileTool::PrepareVornholdKey() const {
  FSecretBytes KeyBytes = DecodeKey();
  for (int32 Index = 0; Index < KeyBytes.Num() && Index < User.Length(); ++Index) {
    KeyBytes[Index] ^= static_cast<uint8>(User[Index] & 0xFF);
  }
  return KeyBytes;
}
