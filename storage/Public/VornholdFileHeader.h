// The header of a Vornhold (per-user) storage file, which is only ever read.
#pragma once

#include "CoreTypes.h"

class FArchive;

// On disk, little-endian: Magic (2), Version (2), IV field (16), AuthTag (16), PayloadSize (8),
// then PayloadSize ciphertext bytes.
struct FVornholdFileHeader {
  // The first 12 bytes are the GCM nonce; the last 4 are read and not used.
  uint8 IV[16] = {};
  uint8 AuthTag[16] = {};
  int64 PayloadSize = 0;
  uint16 Magic = 0;
  int16 Version = 0;
};

inline constexpr uint16 VornholdFileMagic = 0x1F8B;
// The newest format version this reader understands.
inline constexpr int16 VornholdFileVersion = 2;

// The size of the header on disk, 44: also the smallest possible file.
int32 GetVornholdHeaderSize();

// Reads the header from a reading archive positioned at the start of the file, leaving it at the
// first ciphertext byte. A failed check raises the archive's error flag and stops; the fields read
// so far stay in Header. Returns Ar.
FArchive& SerializeVornholdHeader(FArchive& Ar, FVornholdFileHeader& Header);

// The message to print for a read that raised the error flag, chosen from what was read into a
// header that started as {Magic VornholdFileMagic, Version VornholdFileVersion, all else zero}.
const char* GetVornholdReadFailureMessage(const FVornholdFileHeader& Header);
