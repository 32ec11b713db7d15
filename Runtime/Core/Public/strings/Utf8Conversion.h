// Conversions between the runtime's UTF-16 text and UTF-8: encoding with '?' for what cannot be
// encoded, an inline buffer for short texts, and decoding that never rejects its input.
#pragma once

#include "CoreTypes.h"
#include "containers/Array.h"
#include "strings/WideString.h"

// Adds to Counter the number of bytes EncodeUtf8 would write for Count units with Capacity bytes
// of room, and returns that number (-1, adding nothing, when EncodeUtf8 would fail).
int32 Utf8EncodedLength(int32& Counter, int32 Capacity, const TCHAR* Source, int32 Count);

// Encodes Count UTF-16 units at Position and advances it past the bytes written; returns their
// number. A surrogate pair becomes one 4-byte sequence. Lone surrogates, U+FFFE, U+FFFF and any
// multi-byte sequence that no longer fits the room left become '?'; a high surrogate at the very
// end of the input is dropped. Returns -1 when not even one byte is left for a character (the
// bytes before it are written and Position is past them).
int32 EncodeUtf8(ANSICHAR*& Position, int32 Capacity, const TCHAR* Source, int32 Count);

// Decodes up to Count bytes of UTF-8, stopping early at a zero byte. Every ill-formed part (a
// byte that cannot start a sequence, a truncated sequence, an overlong form, a surrogate or a
// value above U+10FFFF) becomes one U+FFFD per maximal ill-formed subpart; nothing is rejected.
// Code points above U+FFFF become surrogate pairs. Null text or a count below 1 gives "".
FWideString DecodeUtf8(const ANSICHAR* Text, int32 Count);

// The UTF-8 form of a zero-terminated wide text, with its zero byte. Texts up to 127 encoded
// bytes live inline; longer ones in a block of exactly their size.
class FUtf8TextBuffer {
 public:
  explicit FUtf8TextBuffer(const TCHAR* Text);
  ~FUtf8TextBuffer();
  FUtf8TextBuffer(const FUtf8TextBuffer&) = delete;
  FUtf8TextBuffer& operator=(const FUtf8TextBuffer&) = delete;

  // Null for a null text.
  const ANSICHAR* Get() const { return Bytes.Num() > 0 ? Bytes.GetData() : nullptr; }
  // Bytes before the zero; 0 for a null text.
  int32 Length() const { return Bytes.Num() > 0 ? Bytes.Num() - 1 : 0; }

 private:
  // The encoded text with its zero; nothing for a null text.
  TInlineArray<ANSICHAR, 128> Bytes;
};
