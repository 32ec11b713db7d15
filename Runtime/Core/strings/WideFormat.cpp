// The printf engine for 16-bit text. Integers, text and pointers are formatted here; the digits of
// floating-point conversions come from the C library's snprintf and are widened.
#include "strings/WideFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "containers/Array.h"

namespace {
// Upper bound on any width or precision read from the format and on the total length FormatWide
// can report; ParseCount rejects larger counts, and FormatWide returns -1 when Length passes it.
constexpr int64 MaxLength = 0x7FFFFFFF;

// Writes what fits, leaving room for the zero, and counts everything.
struct FOutput {
  // Holds Capacity units, the last of which is kept for the zero that FormatWide writes; it may be
  // null only when Capacity is 0.
  TCHAR* Buffer;
  int64 Capacity;
  // Units the full output takes, counted even past the end of Buffer, so FormatWide can report the
  // size a caller needs.
  int64 Length = 0;

  // With Capacity 10, units at Length 0 to 8 are stored and later ones are only counted.
  void Put(TCHAR Unit) {
    if (Length < Capacity - 1) {
      Buffer[Length] = Unit;
    }
    ++Length;
  }

  void Repeat(TCHAR Unit, int64 Count) {
    if (Count <= 0) {
      return;
    }
    // Room goes negative once the buffer is full or Capacity is 0; Writable is clamped to 0..Count
    // so only what fits is stored, while Length still grows by the whole Count.
    const int64 Room = Capacity - 1 - Length;
    const int64 Writable = Room < 0 ? 0 : (Room < Count ? Room : Count);
    for (int64 Index = 0; Index < Writable; ++Index) {
      Buffer[Length + Index] = Unit;
    }
    Length += Count;
  }
};

// None means no modifier; the others stand for hh, h, l, ll, z, j, t and L, in that order.
enum class ELengthModifier { None, Char, Short, Long, LongLong, Size, Max, PtrDiff, LongDouble };

struct FDirective {
  bool bLeft = false;
  bool bPlus = false;
  bool bSpace = false;
  bool bAlternate = false;
  bool bZero = false;
  // 0 means no minimum field width.
  int64 Width = 0;
  int64 Precision = -1;  // -1: none
  ELengthModifier Length = ELengthModifier::None;
};

// Reads a decimal count; false when it does not fit an int32.
bool ParseCount(const TCHAR*& Cursor, int64& Value) {
  // Digits are read up to the first non-digit, so no digits leave Value 0. Checking after each
  // digit keeps Value below MaxLength * 10 + 10, well inside int64.
  Value = 0;
  while (*Cursor >= u'0' && *Cursor <= u'9') {
    Value = Value * 10 + (*Cursor++ - u'0');
    if (Value > MaxLength) {
      return false;
    }
  }
  return true;
}

// Reads flags, width, precision and length modifier up to the conversion character.
bool ParseDirective(const TCHAR*& Cursor, FDirective& Directive, va_list* Args) {
  // Flags may repeat and come in any order; the loop leaves Cursor on the first unit that is not a
  // flag.
  for (;; ++Cursor) {
    if (*Cursor == u'-') {
      Directive.bLeft = true;
    } else if (*Cursor == u'+') {
      Directive.bPlus = true;
    } else if (*Cursor == u' ') {
      Directive.bSpace = true;
    } else if (*Cursor == u'#') {
      Directive.bAlternate = true;
    } else if (*Cursor == u'0') {
      Directive.bZero = true;
    } else {
      break;
    }
  }
  // A * width takes the next int argument before the value's own argument. A negative one, such as
  // -6, sets left alignment with width 6.
  if (*Cursor == u'*') {
    ++Cursor;
    const int64 Width = va_arg(*Args, int);
    Directive.bLeft = Directive.bLeft || Width < 0;
    Directive.Width = Width < 0 ? -Width : Width;
  } else if (!ParseCount(Cursor, Directive.Width)) {
    return false;
  }
  // A '.' with no digits after it gives precision 0; a negative * precision counts as none (-1).
  if (*Cursor == u'.') {
    ++Cursor;
    if (*Cursor == u'*') {
      ++Cursor;
      const int64 Precision = va_arg(*Args, int);
      Directive.Precision = Precision < 0 ? -1 : Precision;
    } else if (!ParseCount(Cursor, Directive.Precision)) {
      return false;
    }
  }
  // At most one modifier is taken, with hh and ll found by peeking at the next unit. Any other
  // unit stays under Cursor as the conversion character.
  switch (*Cursor) {
    case u'h':
      ++Cursor;
      Directive.Length = ELengthModifier::Short;
      if (*Cursor == u'h') {
        ++Cursor;
        Directive.Length = ELengthModifier::Char;
      }
      break;
    case u'l':
      ++Cursor;
      Directive.Length = ELengthModifier::Long;
      if (*Cursor == u'l') {
        ++Cursor;
        Directive.Length = ELengthModifier::LongLong;
      }
      break;
    case u'z':
      ++Cursor;
      Directive.Length = ELengthModifier::Size;
      break;
    case u'j':
      ++Cursor;
      Directive.Length = ELengthModifier::Max;
      break;
    case u't':
      ++Cursor;
      Directive.Length = ELengthModifier::PtrDiff;
      break;
    case u'L':
      ++Cursor;
      Directive.Length = ELengthModifier::LongDouble;
      break;
    default:
      break;
  }
  return true;
}

// Pads Count characters of Text to the width, as %s and %c do.
void PutPadded(FOutput& Out, const FDirective& Directive, const TCHAR* Text, int64 Count) {
  // Pad is negative when Text is wider than the field; Repeat then writes nothing, so text is
  // never cut to the width.
  const int64 Pad = Directive.Width - Count;
  if (!Directive.bLeft) {
    Out.Repeat(u' ', Pad);
  }
  for (int64 Index = 0; Index < Count; ++Index) {
    Out.Put(Text[Index]);
  }
  if (Directive.bLeft) {
    Out.Repeat(u' ', Pad);
  }
}

// Lays out padding, sign or 0x prefix, precision zeros and digits, left to right. The sign comes
// from bNegative and is shown only for d and i.
void PutInteger(FOutput& Out, const FDirective& Directive, TCHAR Conversion, uint64 Magnitude,
                bool bNegative) {
  const bool bSigned = Conversion == u'd' || Conversion == u'i';
  const uint64 Base = Conversion == u'o' ? 8 : (Conversion == u'x' || Conversion == u'X' ? 16 : 10);
  const char* Alphabet = Conversion == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";

  // 24 slots cover the longest 64-bit value, which is 22 octal digits.
  char Reversed[24];
  int64 DigitCount = 0;
  // Zero with precision 0 prints no digits, so %.0d of 0 gives only padding.
  if (Magnitude != 0 || Directive.Precision != 0) {
    do {
      Reversed[DigitCount++] = Alphabet[Magnitude % Base];
      Magnitude /= Base;
    } while (Magnitude != 0);
  }
  const bool bZeroValue = DigitCount == 0 || (DigitCount == 1 && Reversed[0] == '0');

  // Leading zeros from the precision: %.5d of 42 gives 3.
  int64 Zeros = Directive.Precision > DigitCount ? Directive.Precision - DigitCount : 0;
  // The alternate octal form only guarantees that the first digit is a zero.
  if (Conversion == u'o' && Directive.bAlternate && Zeros == 0 &&
      (DigitCount == 0 || Reversed[DigitCount - 1] != '0')) {
    Zeros = 1;
  }

  TCHAR Prefix[2];
  int64 PrefixCount = 0;
  if (bSigned && (bNegative || Directive.bPlus || Directive.bSpace)) {
    Prefix[PrefixCount++] = bNegative ? u'-' : (Directive.bPlus ? u'+' : u' ');
  }
  // Zero gets no 0x, so %#x of 0 prints 0.
  if ((Conversion == u'x' || Conversion == u'X') && Directive.bAlternate && !bZeroValue) {
    Prefix[PrefixCount++] = u'0';
    Prefix[PrefixCount++] = Conversion;
  }

  // With the 0 flag the padding becomes zeros after the prefix: %+05d of 42 has prefix 1, digits 2
  // and Pad 2, giving +0042. A precision or left alignment keeps spaces.
  int64 Pad = Directive.Width - (PrefixCount + Zeros + DigitCount);
  if (Pad > 0 && Directive.bZero && !Directive.bLeft && Directive.Precision < 0) {
    Zeros += Pad;
    Pad = 0;
  }
  if (!Directive.bLeft) {
    Out.Repeat(u' ', Pad);
  }
  for (int64 Index = 0; Index < PrefixCount; ++Index) {
    Out.Put(Prefix[Index]);
  }
  Out.Repeat(u'0', Zeros);
  for (int64 Index = DigitCount - 1; Index >= 0; --Index) {
    Out.Put(static_cast<TCHAR>(Reversed[Index]));
  }
  if (Directive.bLeft) {
    Out.Repeat(u' ', Pad);
  }
}

// Reads the argument at the width its modifier gives, with hh and h narrowing the promoted int, so
// %hhd of 300 gives 44. L is rejected, which fails the whole format.
bool PutSigned(FOutput& Out, const FDirective& Directive, TCHAR Conversion, va_list* Args) {
  int64 Value = 0;
  switch (Directive.Length) {
    case ELengthModifier::None:
      Value = va_arg(*Args, int);
      break;
    case ELengthModifier::Char:
      Value = static_cast<signed char>(va_arg(*Args, int));
      break;
    case ELengthModifier::Short:
      Value = static_cast<short>(va_arg(*Args, int));
      break;
    case ELengthModifier::Long:
      Value = va_arg(*Args, long);
      break;
    case ELengthModifier::LongLong:
      Value = va_arg(*Args, long long);
      break;
    case ELengthModifier::Size:
    case ELengthModifier::PtrDiff:
      Value = va_arg(*Args, std::ptrdiff_t);
      break;
    case ELengthModifier::Max:
      Value = va_arg(*Args, std::intmax_t);
      break;
    case ELengthModifier::LongDouble:
      return false;
  }
  // Negating in unsigned arithmetic keeps the most negative value exact.
  const uint64 Magnitude = Value < 0 ? 0 - static_cast<uint64>(Value) : static_cast<uint64>(Value);
  PutInteger(Out, Directive, Conversion, Magnitude, Value < 0);
  return true;
}

// Unsigned counterpart of PutSigned; a t argument is converted to uint64, so -1 under %tu prints
// 18446744073709551615.
bool PutUnsigned(FOutput& Out, const FDirective& Directive, TCHAR Conversion, va_list* Args) {
  uint64 Value = 0;
  switch (Directive.Length) {
    case ELengthModifier::None:
      Value = va_arg(*Args, unsigned int);
      break;
    case ELengthModifier::Char:
      Value = static_cast<unsigned char>(va_arg(*Args, unsigned int));
      break;
    case ELengthModifier::Short:
      Value = static_cast<unsigned short>(va_arg(*Args, unsigned int));
      break;
    case ELengthModifier::Long:
      Value = va_arg(*Args, unsigned long);
      break;
    case ELengthModifier::LongLong:
      Value = va_arg(*Args, unsigned long long);
      break;
    case ELengthModifier::Size:
      Value = va_arg(*Args, std::size_t);
      break;
    case ELengthModifier::PtrDiff:
      Value = static_cast<uint64>(va_arg(*Args, std::ptrdiff_t));
      break;
    case ELengthModifier::Max:
      Value = va_arg(*Args, std::uintmax_t);
      break;
    case ELengthModifier::LongDouble:
      return false;
  }
  PutInteger(Out, Directive, Conversion, Value, false);
  return true;
}

// Only no modifier, l or L is accepted; L reads a long double, the others a double.
bool PutFloat(FOutput& Out, const FDirective& Directive, TCHAR Conversion, va_list* Args) {
  if (Directive.Length != ELengthModifier::None && Directive.Length != ELengthModifier::Long &&
      Directive.Length != ELengthModifier::LongDouble) {
    return false;
  }
  // Width and precision travel as * arguments; a negative precision counts as none.
  char Format[16];
  // At most 12 characters are written here (%, five flags, *.*, L, the conversion and the zero),
  // within the 16 reserved.
  int32 Used = 0;
  Format[Used++] = '%';
  if (Directive.bLeft) {
    Format[Used++] = '-';
  }
  if (Directive.bPlus) {
    Format[Used++] = '+';
  }
  if (Directive.bSpace) {
    Format[Used++] = ' ';
  }
  if (Directive.bAlternate) {
    Format[Used++] = '#';
  }
  if (Directive.bZero) {
    Format[Used++] = '0';
  }
  Format[Used++] = '*';
  Format[Used++] = '.';
  Format[Used++] = '*';
  const bool bLongDouble = Directive.Length == ELengthModifier::LongDouble;
  if (bLongDouble) {
    Format[Used++] = 'L';
  }
  Format[Used++] = static_cast<char>(Conversion);
  Format[Used] = 0;

  // Both fit int, since ParseCount caps them at MaxLength and * values came from int. A precision
  // of -1 reaches snprintf as a negative precision, which it takes as none.
  const int Width = static_cast<int>(Directive.Width);
  const int Precision = static_cast<int>(Directive.Precision);
  long double LongValue = 0;
  double Value = 0;
  if (bLongDouble) {
    LongValue = va_arg(*Args, long double);
  } else {
    Value = va_arg(*Args, double);
  }
  auto Print = [&](char* Target, size_t Size) {
    return bLongDouble ? std::snprintf(Target, Size, Format, Width, Precision, LongValue)
                       : std::snprintf(Target, Size, Format, Width, Precision, Value);
  };

  // Short numbers are printed on the stack; only a wide field or a long fraction needs the heap.
  TInlineArray<char, 512> Narrow;
  // The whole inline storage is offered first. Needed excludes the terminator, so Needed >= Num
  // means the text was cut, and it is printed again into Needed + 1 bytes.
  Narrow.SetNumUninitialized(Narrow.Capacity());
  const int Needed = Print(Narrow.GetData(), static_cast<size_t>(Narrow.Num()));
  if (Needed < 0) {
    return false;
  }
  if (Needed >= Narrow.Num()) {
    Narrow.Reset();
    Narrow.Reserve(Needed + 1);
    Narrow.SetNumUninitialized(Needed + 1);
    Print(Narrow.GetData(), static_cast<size_t>(Narrow.Num()));
  }
  for (int Index = 0; Index < Needed; ++Index) {
    // Going through unsigned char keeps a byte above 127 from being sign-extended into a large
    // unit.
    Out.Put(static_cast<TCHAR>(static_cast<unsigned char>(Narrow[Index])));
  }
  return true;
}

// Returns false for a directive it cannot handle, which stops FormatWide.
bool PutConversion(FOutput& Out, const FDirective& Directive, TCHAR Conversion, va_list* Args) {
  switch (Conversion) {
    case u'd':
    case u'i':
      return PutSigned(Out, Directive, Conversion, Args);
    case u'u':
    case u'x':
    case u'X':
    case u'o':
      return PutUnsigned(Out, Directive, Conversion, Args);
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G':
    case u'a':
    case u'A':
      return PutFloat(Out, Directive, Conversion, Args);
    case u'c': {
      if (Directive.Length != ELengthModifier::None && Directive.Length != ELengthModifier::Long) {
        return false;
      }
      // The argument is read as int whether or not l was given, and cut to one 16-bit unit.
      const TCHAR Unit = static_cast<TCHAR>(va_arg(*Args, int));
      PutPadded(Out, Directive, &Unit, 1);
      return true;
    }
    case u's': {
      if (Directive.Length != ELengthModifier::None && Directive.Length != ELengthModifier::Long) {
        return false;
      }
      // Both %s and %ls read a pointer to 16-bit text.
      const TCHAR* Text = va_arg(*Args, const TCHAR*);
      if (Text == nullptr) {
        Text = u"(null)";
      }
      // The precision bounds the read, so an unterminated array is fine with one.
      int64 Count = 0;
      while ((Directive.Precision < 0 || Count < Directive.Precision) && Text[Count] != 0) {
        ++Count;
      }
      PutPadded(Out, Directive, Text, Count);
      return true;
    }
    // A non-null pointer prints as %#x of its address, keeping the caller's width, precision and
    // flags; null prints (nil), padded like text.
    case u'p': {
      if (Directive.Length != ELengthModifier::None) {
        return false;
      }
      const void* Pointer = va_arg(*Args, const void*);
      if (Pointer == nullptr) {
        const TCHAR* Nil = u"(nil)";
        PutPadded(Out, Directive, Nil, 5);
        return true;
      }
      FDirective Hex = Directive;
      Hex.bAlternate = true;
      PutInteger(Out, Hex, u'x', reinterpret_cast<std::uintptr_t>(Pointer), false);
      return true;
    }
    // Consumes no argument and ignores any flags or width parsed before it.
    case u'%':
      Out.Put(u'%');
      return true;
    default:
      // Includes %n, which would write through an argument, and a format ending after '%'.
      return false;
  }
}
}  // namespace

// Returns the full length of the output without its zero, even when Buffer was too small; returns
// -1 for bad arguments, a failed directive or output past MaxLength. A null Buffer with Capacity 0
// only measures.
int32 FormatWide(TCHAR* Buffer, int32 Capacity, const TCHAR* Format, va_list Args) {
  if (Format == nullptr || Capacity < 0 || (Buffer == nullptr && Capacity > 0)) {
    return -1;
  }
  FOutput Out{Buffer, Capacity};
  va_list Copy;
  // Arguments are read from a copy, so Args itself is left unconsumed.
  va_copy(Copy, Args);
  bool bValid = true;
  const TCHAR* Cursor = Format;
  while (bValid && *Cursor != 0) {
    if (*Cursor != u'%') {
      Out.Put(*Cursor++);
      continue;
    }
    ++Cursor;
    FDirective Directive;
    bValid = ParseDirective(Cursor, Directive, &Copy);
    if (bValid) {
      const TCHAR Conversion = *Cursor;
      // A zero here means the format ended inside a directive. Cursor stays on the terminator, so
      // the loop ends and PutConversion fails on it.
      if (Conversion != 0) {
        ++Cursor;
      }
      bValid = PutConversion(Out, Directive, Conversion, &Copy);
    }
  }
  va_end(Copy);
  if (Capacity > 0) {
    // The zero goes right after the output or, when it was cut, into the last unit; after a failed
    // directive the partial output is still terminated.
    Buffer[Out.Length < Capacity - 1 ? Out.Length : Capacity - 1] = 0;
  }
  return bValid && Out.Length <= MaxLength ? static_cast<int32>(Out.Length) : -1;
}
