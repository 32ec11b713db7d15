// Reading and writing the Quillhold header field by field; reads check each field as it arrives.
#include "QuillholdFileHeader.h"

#include <algorithm>

#include "StorageFileHeaderInternal.h"
#include "archives/Archive.h"

namespace {
constexpr int32 QuillholdFixedSize = 42;

// Reads and drops the reserved bytes, which works on any reading archive, seekable or not.
void SkipReserved(FArchive& Ar, int32 Count) {
  uint8 Discard[256];
  while (Count > 0 && !Ar.HasError()) {
    const int32 Chunk = std::min<int32>(Count, sizeof(Discard));
    Ar.SerializeBytes(Discard, Chunk);
    Count -= Chunk;
  }
}
}  // namespace

int32 GetQuillholdHeaderSize() {
  return QuillholdFixedSize;
}

// The end-of-file tests run only when reading: asked for its end, a file writer writes out its
// buffer, which would send the header out field by field.
FArchive& SerializeQuillholdHeader(FArchive& Ar, FQuillholdFileHeader& Header) {
  Ar << Header.Magic;
  if (!PassHeaderStep(Ar, Ar.IsReading() && (Ar.IsAtEnd() || Header.Magic != QuillholdFileMagic))) {
    return Ar;
  }
  Ar << Header.Version;
  if (!PassHeaderStep(Ar,
                      Ar.IsReading() && (Ar.IsAtEnd() || Header.Version != QuillholdFileVersion))) {
    return Ar;
  }
  Ar << Header.HeaderSize;
  // A short header is refused in both directions: written, it would make an unreadable file.
  if (Header.HeaderSize < QuillholdFixedSize ||
      (Ar.IsReading() && Header.HeaderSize > Ar.GetTotalSize())) {
    Ar.RaiseError();
  }
  if (!PassHeaderStep(Ar, Ar.IsReading() && Ar.IsAtEnd())) {
    return Ar;
  }
  Ar.SerializeBytes(Header.IV, sizeof(Header.IV));
  if (!PassHeaderStep(Ar, Ar.IsReading() && Ar.IsAtEnd())) {
    return Ar;
  }
  Ar.SerializeBytes(Header.AuthTag, sizeof(Header.AuthTag));
  if (!PassHeaderStep(Ar, Ar.IsReading() && Ar.IsAtEnd())) {
    return Ar;
  }
  Ar << Header.PayloadSize;
  if (!PassHeaderStep(Ar, Ar.IsReading() && Ar.IsAtEnd() && Header.PayloadSize != 0)) {
    return Ar;
  }
  if (Ar.IsReading() && Header.HeaderSize > QuillholdFixedSize) {
    SkipReserved(Ar, Header.HeaderSize - QuillholdFixedSize);
  }
  return Ar;
}

EStorageHeaderFault ReadQuillholdHeader(FArchive& Ar, FQuillholdFileHeader& Header) {
  Header = FQuillholdFileHeader{.Magic = QuillholdFileMagic, .Version = QuillholdFileVersion};
  SerializeQuillholdHeader(Ar, Header);
  if (!Ar.HasError()) {
    return EStorageHeaderFault::None;
  }
  if (Header.Magic != QuillholdFileMagic) {
    return EStorageHeaderFault::WrongMagic;
  }
  if (Header.HeaderSize < QuillholdFixedSize || Header.HeaderSize > Ar.GetTotalSize()) {
    return EStorageHeaderFault::WrongHeaderSize;
  }
  // Version 0 was refused too, but it is no newer format: it stays an input error.
  if (Header.Version > QuillholdFileVersion) {
    return EStorageHeaderFault::VersionMismatch;
  }
  return EStorageHeaderFault::InputError;
}
