// The end of a Quillhold encryption: the tag and the real header, once the payload is written.
#pragma once

#include "CoreTypes.h"

class FEncryptedFileArchiveWriter;
struct FQuillholdFileHeader;

// Finalises Archive, takes its tag into Header, sets Header's PayloadSize and writes Header over
// the placeholder at the start of Archive's inner archive, then flushes that. Returns null when
// all of it succeeded, else the message for the step that failed. A tag of any length but the
// header's 16 bytes fails: the file could never be decrypted.
const char* SealQuillholdFile(FEncryptedFileArchiveWriter& Archive, FQuillholdFileHeader& Header,
                              int64 PayloadSize);
