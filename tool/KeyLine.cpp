// The first line of a key file: plain bytes, or UTF-8 or UTF-16 after a byte order mark, as
// editors on Windows write them.
#include "KeyLineInternal.h"

#include "strings/ByteNameConversion.h"

namespace {

// How a key file holds its text.
struct FKeyTextForm {
  // The byte order mark's size; the text follows it.
  int32 MarkSize = 0;
  // 1 for bytes, 2 for UTF-16.
  int32 UnitSize = 1;
  bool bBigEndian = false;
};

FKeyTextForm FindForm(const uint8* Bytes, int32 Count) {
  if (Count >= 2 && Bytes[0] == 0xFF && Bytes[1] == 0xFE) {
    return {2, 2, false};
  }
  if (Count >= 2 && Bytes[0] == 0xFE && Bytes[1] == 0xFF) {
    return {2, 2, true};
  }
  if (Count >= 3 && Bytes[0] == 0xEF && Bytes[1] == 0xBB && Bytes[2] == 0xBF) {
    return {3, 1, false};
  }
  return {};
}

// The unit at Index of the text that starts at Text.
uint32 UnitAt(const uint8* Text, const FKeyTextForm& Form, int32 Index) {
  if (Form.UnitSize == 1) {
    return Text[Index];
  }
  const uint8* Unit = Text + 2 * Index;
  return Form.bBigEndian ? (uint32{Unit[0]} << 8) | Unit[1] : Unit[0] | (uint32{Unit[1]} << 8);
}

// The whole units of the first Count bytes.
int32 UnitCount(const FKeyTextForm& Form, int32 Count) {
  return (Count - Form.MarkSize) / Form.UnitSize;
}

bool IsTrailingSpace(uint32 Unit) {
  return Unit == ' ' || (Unit >= '\t' && Unit <= '\r');
}

}  // namespace

bool HasKeyLineBreak(const uint8* Buffer, int32 Checked, int32 Count) {
  // The form may show only now, once its mark is whole, so a unit begun before Checked is looked
  // at again; the mark itself holds no '\n'.
  const FKeyTextForm Form = FindForm(Buffer, Count);
  const uint8* Text = Buffer + Form.MarkSize;
  for (int32 Index = Checked > Form.MarkSize ? UnitCount(Form, Checked) : 0;
       Index < UnitCount(Form, Count); ++Index) {
    if (UnitAt(Text, Form, Index) == '\n') {
      return true;
    }
  }
  return false;
}

FWideString DecodeKeyLine(const uint8* Bytes, int32 Count) {
  const FKeyTextForm Form = FindForm(Bytes, Count);
  const uint8* Text = Bytes + Form.MarkSize;
  const int32 Units = UnitCount(Form, Count);
  int32 End = 0;
  while (End < Units && UnitAt(Text, Form, End) != '\n') {
    ++End;
  }
  while (End > 0 && IsTrailingSpace(UnitAt(Text, Form, End - 1))) {
    --End;
  }
  if (Form.UnitSize == 1) {
    return DecodeByteName(reinterpret_cast<const ANSICHAR*>(Text), End);
  }
  // UTF-16 is the string's own form: the units go straight into their final block, and end at a
  // zero as a byte name does.
  int32 Length = 0;
  while (Length < End && UnitAt(Text, Form, Length) != 0) {
    ++Length;
  }
  FWideString Key;
  if (Length > 0) {
    TArray<TCHAR>& Chars = Key.GetCharArray();
    Chars.Reserve(Length + 1);
    for (int32 Index = 0; Index < Length; ++Index) {
      Chars.Add(static_cast<TCHAR>(UnitAt(Text, Form, Index)));
    }
    Chars.Add(0);
  }
  return Key;
}
