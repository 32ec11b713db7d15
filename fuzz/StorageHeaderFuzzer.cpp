// Both storage file headers read from any bytes: the verdict, the failure message and the fields
// read must follow the format rules, no read may pass the end, and an accepted Quillhold header
// must write back as the bytes it was read from.
#include <cstring>

#include "FuzzCheck.h"
#include "QuillholdFileHeader.h"
#include "VornholdFileHeader.h"
#include "archives/MemoryReader.h"
#include "archives/MemoryWriter.h"

namespace {

enum class EVerdict { Accepted, WrongMagic, WrongHeaderSize, VersionMismatch, InputError };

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

// The verdicts for a file at least as long as the fixed fields, which is all the file procedures
// ever hand to the readers.
EVerdict ExpectVornhold(const TArray<uint8>& Bytes) {
  if (ReadUInt16(Bytes, 0) != VornholdFileMagic) {
    return EVerdict::WrongMagic;
  }
  // A negative version passes the read, but a later failure is then named by the version taken
  // as unsigned.
  const uint16 Version = ReadUInt16(Bytes, 2);
  const bool bVersionRefused = static_cast<int16>(Version) > VornholdFileVersion;
  if (bVersionRefused || (Bytes.Num() == 44 && ReadInt64(Bytes, 36) != 0)) {
    return Version > VornholdFileVersion ? EVerdict::VersionMismatch : EVerdict::InputError;
  }
  return EVerdict::Accepted;
}

EVerdict ExpectQuillhold(const TArray<uint8>& Bytes) {
  if (ReadUInt16(Bytes, 0) != QuillholdFileMagic) {
    return EVerdict::WrongMagic;
  }
  const uint16 Version = ReadUInt16(Bytes, 2);
  if (Version != QuillholdFileVersion) {
    return Version > QuillholdFileVersion ? EVerdict::VersionMismatch : EVerdict::InputError;
  }
  const int16 HeaderSize = static_cast<int16>(ReadUInt16(Bytes, 4));
  if (HeaderSize < 42 || HeaderSize > Bytes.Num()) {
    return EVerdict::WrongHeaderSize;
  }
  if (Bytes.Num() == 42 && ReadInt64(Bytes, 34) != 0) {
    return EVerdict::InputError;
  }
  return EVerdict::Accepted;
}

EVerdict VerdictOfMessage(const char* Message) {
  if (std::strstr(Message, "wrong magic number") != nullptr) {
    return EVerdict::WrongMagic;
  }
  if (std::strstr(Message, "wrong header size") != nullptr) {
    return EVerdict::WrongHeaderSize;
  }
  if (std::strstr(Message, "version mismatch") != nullptr) {
    return EVerdict::VersionMismatch;
  }
  FUZZ_CHECK(std::strcmp(Message, "Error: Input error while reading file.\n") == 0);
  return EVerdict::InputError;
}

void CheckVornhold(const TArray<uint8>& Bytes) {
  FMemoryReader Reader(Bytes);
  FVornholdFileHeader Header;
  Header.Magic = VornholdFileMagic;
  Header.Version = VornholdFileVersion;
  SerializeVornholdHeader(Reader, Header);
  FUZZ_CHECK(Reader.GetPosition() <= Bytes.Num());

  if (Bytes.Num() < GetVornholdHeaderSize()) {
    FUZZ_CHECK(Reader.HasError());
    return;
  }
  const EVerdict Expected = ExpectVornhold(Bytes);
  if (Reader.HasError()) {
    FUZZ_CHECK(Expected != EVerdict::Accepted);
    FUZZ_CHECK(VerdictOfMessage(GetVornholdReadFailureMessage(Header)) == Expected);
    return;
  }
  FUZZ_CHECK(Expected == EVerdict::Accepted);
  FUZZ_CHECK(Reader.GetPosition() == 44);
  FUZZ_CHECK(std::memcmp(Header.IV, Bytes.GetData() + 4, 16) == 0);
  FUZZ_CHECK(std::memcmp(Header.AuthTag, Bytes.GetData() + 20, 16) == 0);
  FUZZ_CHECK(Header.PayloadSize == ReadInt64(Bytes, 36));
}

void CheckQuillhold(const TArray<uint8>& Bytes) {
  FMemoryReader Reader(Bytes);
  FQuillholdFileHeader Header;
  Header.Magic = QuillholdFileMagic;
  Header.Version = QuillholdFileVersion;
  SerializeQuillholdHeader(Reader, Header);
  FUZZ_CHECK(Reader.GetPosition() <= Bytes.Num());

  if (Bytes.Num() < GetQuillholdHeaderSize()) {
    FUZZ_CHECK(Reader.HasError());
    return;
  }
  const EVerdict Expected = ExpectQuillhold(Bytes);
  if (Reader.HasError()) {
    FUZZ_CHECK(Expected != EVerdict::Accepted);
    FUZZ_CHECK(VerdictOfMessage(GetQuillholdReadFailureMessage(Header, Bytes.Num())) == Expected);
    return;
  }
  FUZZ_CHECK(Expected == EVerdict::Accepted);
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
