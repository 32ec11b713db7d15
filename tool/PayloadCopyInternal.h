// The procedures' copy loops: plaintext from the async reader to the output writer, and the
// input, encrypted, to the async writer.
#pragma once

#include "CoreTypes.h"

class FArchive;
class FAsyncReader;
class FAsyncWriter;
class FEncryptedFileArchiveWriter;

enum class EPayloadCopyResult {
  Copied,
  // The reader's error flag was set (the source failed, or the tag check of a read past the
  // ciphertext), or its thread died: exit was requested and no bytes come.
  ReadFailed,
  WriteFailed,
};

// Copies exactly PayloadSize bytes, writing each piece straight from the reader's ring, waiting
// for the reader's thread instead of sleeping. Counts in 64 bits, so any payload a file can hold
// is copied whole. The reader must have been made over a source of exactly PayloadSize bytes.
EPayloadCopyResult CopyPayload(FAsyncReader& Reader, FArchive& Writer, int64 PayloadSize);

// Reads Size bytes from Reader straight into the room Writer reserves in its ring and encrypts
// them there with Encryption, so the writer's thread only writes; stops at the first read,
// encryption (WriteFailed) or write that raises an archive's error flag. No pause between pieces:
// a writer with no room left makes ReserveBytes wait.
EPayloadCopyResult EncryptInput(FArchive& Reader, FEncryptedFileArchiveWriter& Encryption,
                                FAsyncWriter& Writer, int64 Size);
