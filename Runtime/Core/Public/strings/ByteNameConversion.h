// Lossless conversion between byte names (paths and arguments as a POSIX system holds them: any
// bytes but zero) and the runtime's UTF-16 text. Valid UTF-8 decodes as usual; every byte that is
// not part of valid UTF-8 becomes the lone surrogate U+DC80..U+DCFF and encodes back to itself.
#pragma once

#include "CoreTypes.h"
#include "containers/Array.h"
#include "strings/WideString.h"

// Decodes up to Count bytes, stopping early at a zero byte. Each byte outside a well-formed
// UTF-8 sequence becomes U+DC00 plus the byte; code points above U+FFFF become surrogate pairs.
// Never fails: null text or a count below 1 gives "".
FWideString DecodeByteName(const ANSICHAR* Bytes, int32 Count);

// The byte form of a zero-terminated wide text, with its zero byte: the inverse of
// DecodeByteName. Names up to 127 bytes live inline.
class FByteNameBuffer {
 public:
  // A null text is taken as "".
  explicit FByteNameBuffer(const TCHAR* Text);
  ~FByteNameBuffer();
  FByteNameBuffer(const FByteNameBuffer&) = delete;
  FByteNameBuffer& operator=(const FByteNameBuffer&) = delete;

  // Never null.
  const ANSICHAR* Get() const { return Bytes.GetData(); }
  // Bytes before the zero.
  int32 Length() const { return Bytes.Num() - 1; }
  // False when the text held a surrogate that is neither half of a pair nor an escaped byte. No
  // byte name decodes to such text, so it names nothing; each such unit was written as '?',
  // which suits a message but must not reach the system as a path.
  bool IsExact() const { return bExact; }

 private:
  TInlineArray<ANSICHAR, 128> Bytes;
  bool bExact = true;
};
