// The header of a Vornhold (per-user) storage file, which is only ever read.
#pragma once

#include "CoreTypes.h"
#include "StorageHeaderFault.h"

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

// Reads the header as the decryption does: Header is first set to {Magic VornholdFileMagic,
// Version VornholdFileVersion, all else zero}, so that a field the read never reached cannot name
// the fault. Returns None when the header was accepted, else the first fault that the fields read
// so far show, checked in the order magic, version; the version is judged as unsigned here, so a
// negative version that passed the read still names a later failure.
EStorageHeaderFault ReadVornholdHeader(FArchive& Ar, FVornholdFileHeader& Header);
