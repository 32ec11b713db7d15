// The header of a Quillhold (per-title) storage file, read when decrypting and written when
// encrypting.
#pragma once

#include "CoreTypes.h"
#include "StorageHeaderFault.h"

class FArchive;

// On disk, little-endian: Magic (2), Version (2), HeaderSize (2), IV (12), AuthTag (16),
// PayloadSize (8), HeaderSize - 42 reserved bytes, then PayloadSize ciphertext bytes.
// Default construction is the placeholder written before the tag is known.
struct FQuillholdFileHeader {
  uint8 IV[12] = {};
  uint8 AuthTag[16] = {};
  int64 PayloadSize = 0;
  uint16 Magic = 0;
  uint16 Version = 0;
  int16 HeaderSize = 42;
};

inline constexpr uint16 QuillholdFileMagic = 0x789C;
inline constexpr uint16 QuillholdFileVersion = 1;

// The size of the fixed fields, 42: the smallest header and the smallest possible file.
int32 GetQuillholdHeaderSize();

// Reads the header from a reading archive positioned at the start of the file, leaving it at
// offset HeaderSize, or writes it (without reserved bytes) to a writing archive. A failed check
// raises the archive's error flag and stops; the fields transferred so far stay in Header.
// Returns Ar.
FArchive& SerializeQuillholdHeader(FArchive& Ar, FQuillholdFileHeader& Header);

// Reads the header as the decryption does: Header is first set to {Magic QuillholdFileMagic,
// Version QuillholdFileVersion, HeaderSize 42, all else zero}, so that a field the read never
// reached cannot name the fault. Returns None when the header was accepted, else the first fault
// that the fields read so far show, checked in the order magic, header size, version.
EStorageHeaderFault ReadQuillholdHeader(FArchive& Ar, FQuillholdFileHeader& Header);
