// Both storage file headers read from any bytes: the fault returned and the fields read must
// follow the format rules, no read may pass the end, and an accepted Quillhold header
// must write back as the bytes it was read from.
#include <cstring>

#include "FuzzCheck.h"
#include "QuillholdFileHeader.h"
#include "VornholdFileHeader.h"
#include "archives/MemoryReader.h"
#include "archives/MemoryWriter.h"

namespace {

using enum EStorageHeaderFault;

uint16 ReadUInt16(const TArray<uint8>& Bytes, int32 Offset) {
  return static_cast<uint16>(Bytes[Offset] | (Bytes[Offset + 1] << 8));
}

int64 ReadInt64(const TArray<uint8>& Bytes, int32 Offset) {
  uint64 Value = 0;
  for (int32 Index = 7; Index >= 0; --Index) {
    Value = (Value << 8) | Bytes[Offset + Index];
  }
  return static_cast<int64>(Value);
}

// The faults of a file at least as long as the fixed fields, which is all the file procedures
// ever hand to the readers.
EStorageHeaderFault ExpectVornhold(const TArray<uint8>& Bytes) {
  if (ReadUInt16(Bytes, 0) != VornholdFileMagic) {
    return WrongMagic;
  }
  // A negative version passes the read, but a later failure is then named by the version taken
  // as unsigned.
  const uint16 Version = ReadUInt16(Bytes, 2);
  const bool bVersionRefused = static_cast<int16>(Version) > VornholdFileVersion;
  if (bVersionRefused || (Bytes.Num() == 44 && ReadInt64(Bytes, 36) != 0)) {
    return Version > VornholdFileVersion ? VersionMismatch : InputError;
  }
  return None;
}

EStorageHeaderFault ExpectQuillhold(const TArray<uint8>& Bytes) {
  if (ReadUInt16(Bytes, 0) != QuillholdFileMagic) {
    return WrongMagic;
  }
  const uint16 Version = ReadUInt16(Bytes, 2);
  if (Version != QuillholdFileVersion) {
    return Version > QuillholdFileVersion ? VersionMismatch : InputError;
  }
  const int16 HeaderSize = static_cast<int16>(ReadUInt16(Bytes, 4));
  if (HeaderSize < 42 || HeaderSize > Bytes.Num()) {
    return WrongHeaderSize;
  }
  if (Bytes.Num() == 42 && ReadInt64(Bytes, 34) != 0) {
    return InputError;
  }
  return None;
}

void CheckVornhold(const TArray<uint8>& Bytes) {
  FMemoryReader Reader(Bytes);
  FVornholdFileHeader Header;
  const EStorageHeaderFault Fault = ReadVornholdHeader(Reader, Header);
  FUZZ_CHECK(Reader.GetPosition() <= Bytes.Num());
  FUZZ_CHECK((Fault != None) == Reader.HasError());

  if (Bytes.Num() < GetVornholdHeaderSize()) {
    FUZZ_CHECK(Fault != None && Fault != WrongHeaderSize);
    return;
  }
  FUZZ_CHECK(Fault == ExpectVornhold(Bytes));
  if (Fault != None) {
    return;
  }
  FUZZ_CHECK(Reader.GetPosition() == 44);
  FUZZ_CHECK(std::memcmp(Header.IV, Bytes.GetData() + 4, 16) == 0);
  FUZZ_CHECK(std::memcmp(Header.AuthTag, Bytes.GetData() + 20, 16) == 0);
  FUZZ_CHECK(Header.PayloadSize == ReadInt64(Bytes, 36));
}

void CheckQuillhold(const TArray<uint8>& Bytes) {
  FMemoryReader Reader(Bytes);
  FQuillholdFileHeader Header;
  const EStorageHeaderFault Fault = ReadQuillholdHeader(Reader, Header);
  FUZZ_CHECK(Reader.GetPosition() <= Bytes.Num());
  FUZZ_CHECK((Fault != None) == Reader.HasError());

  if (Bytes.Num() < GetQuillholdHeaderSize()) {
    FUZZ_CHECK(Fault != None);
    return;
  }
  FUZZ_CHECK(Fault == ExpectQuillhold(Bytes));
  if (Fault != None) {
    return;
  }
  // The reserved bytes are skipped: the ciphertext starts right here.
  FUZZ_CHECK(Reader.GetPosition() == Header.HeaderSize);
  FUZZ_CHECK(std::memcmp(Header.IV, Bytes.GetData() + 6, 12) == 0);
  FUZZ_CHECK(std::memcmp(Header.AuthTag, Bytes.GetData() + 18, 16) == 0);
  FUZZ_CHECK(Header.PayloadSize == ReadInt64(Bytes, 34));

  TArray<uint8> Written;
  FMemoryWriter Writer(Written);
  SerializeQuillholdHeader(Writer, Header);
  FUZZ_CHECK(!Writer.HasError());
  FUZZ_CHECK(Written.Num() == 42);
  FUZZ_CHECK(std::memcmp(Written.GetData(), Bytes.GetData(), 42) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // A header never needs more than a short int's reach of bytes.
  if (Size > 0x10000) {
    return -1;
  }
  TArray<uint8> Bytes;
  Bytes.Append(Data, static_cast<int32>(Size));
  CheckVornhold(Bytes);
  CheckQuillhold(Bytes);
  return 0;
}
