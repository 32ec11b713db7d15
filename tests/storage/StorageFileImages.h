// Storage file images for the header tests, from the shared storage file builder: the header's
// fields as given, no payload, and the image cut or padded (with 0xCC) to FileSize bytes.
#pragma once

#include <string>

#include "CoreTypes.h"
#include "StorageFileFixtures.h"
#include "containers/Array.h"

inline TArray<uint8> ToByteArray(const std::string& Bytes) {
  return TArray<uint8>(reinterpret_cast<const uint8*>(Bytes.data()),
                       static_cast<int32>(Bytes.size()));
}

inline std::string SizedTo(std::string Bytes, int32 FileSize) {
  Bytes.resize(static_cast<size_t>(FileSize), '\xCC');
  return Bytes;
}

// IV bytes 1..12; the tag is that of the empty payload.
inline TArray<uint8> MakeQuillholdImage(uint16 Magic, uint16 Version, int16 HeaderSize,
                                        int64 PayloadSize, int32 FileSize) {
  FQuillholdFixture Fixture;
  Fixture.Key = std::string(32, '\x11');
  Fixture.Iv = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C";
  Fixture.Magic = Magic;
  Fixture.Version = Version;
  Fixture.HeaderSize = HeaderSize;
  Fixture.PayloadSize = PayloadSize;
  return ToByteArray(SizedTo(MakeQuillholdFile(Fixture), FileSize));
}

// IV field bytes 1..16; the tag is that of the empty payload.
inline TArray<uint8> MakeVornholdImage(uint16 Magic, int16 Version, int64 PayloadSize,
                                       int32 FileSize) {
  FVornholdFixture Fixture;
  Fixture.Key = std::string(32, '\x11');
  Fixture.IvField = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10";
  Fixture.Magic = Magic;
  Fixture.Version = Version;
  Fixture.PayloadSize = PayloadSize;
  return ToByteArray(SizedTo(MakeVornholdFile(Fixture), FileSize));
}
