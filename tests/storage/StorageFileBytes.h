// Builds storage file images byte by byte for the header tests, independent of the archive code.
#pragma once

#include "CoreTypes.h"
#include "containers/Array.h"

inline void PutLittleEndian(TArray<uint8>& Bytes, uint64 Value, int32 Size) {
  for (int32 Index = 0; Index < Size; ++Index) {
    Bytes.Add(static_cast<uint8>(Value >> (8 * Index)));
  }
}

// Appends Count bytes First, First + 1, ...
inline void PutRun(TArray<uint8>& Bytes, uint8 First, int32 Count) {
  for (int32 Index = 0; Index < Count; ++Index) {
    Bytes.Add(static_cast<uint8>(First + Index));
  }
}

// Cuts or pads (with 0xCC) the image to Size bytes.
inline TArray<uint8> SizedTo(TArray<uint8> Bytes, int32 Size) {
  while (Bytes.Num() < Size) {
    Bytes.Add(0xCC);
  }
  Bytes.SetNum(Size);
  return Bytes;
}

// A Vornhold image: IV bytes 1..16, tag bytes 17..32, then filler to FileSize.
inline TArray<uint8> MakeVornholdFile(uint16 Magic, int16 Version, int64 PayloadSize,
                                      int32 FileSize) {
  TArray<uint8> Bytes;
  PutLittleEndian(Bytes, Magic, 2);
  PutLittleEndian(Bytes, static_cast<uint16>(Version), 2);
  PutRun(Bytes, 1, 16);
  PutRun(Bytes, 17, 16);
  PutLittleEndian(Bytes, static_cast<uint64>(PayloadSize), 8);
  return SizedTo(Bytes, FileSize);
}

// A Quillhold image: IV bytes 1..12, tag bytes 13..28, then filler to FileSize.
inline TArray<uint8> MakeQuillholdFile(uint16 Magic, uint16 Version, int16 HeaderSize,
                                       int64 PayloadSize, int32 FileSize) {
  TArray<uint8> Bytes;
  PutLittleEndian(Bytes, Magic, 2);
  PutLittleEndian(Bytes, Version, 2);
  PutLittleEndian(Bytes, static_cast<uint16>(HeaderSize), 2);
  PutRun(Bytes, 1, 12);
  PutRun(Bytes, 13, 16);
  PutLittleEndian(Bytes, static_cast<uint64>(PayloadSize), 8);
  return SizedTo(Bytes, FileSize);
}
