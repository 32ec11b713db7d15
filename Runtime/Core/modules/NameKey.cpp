// Interned names: the suffix rules and the process-wide name table behind FNameKey.
#include "modules/NameKey.h"

#include <utility>

#include "threads/ReadWriteLock.h"

namespace {
constexpr int32 MaxNameLength = 1024;
constexpr uint32 MaxSuffixValue = 2147483646;

// Entry 0 is the none name's empty text. Lookups share the lock; only a new text takes it alone.
class FNameTable {
 public:
  FNameTable() { Entries.Add(FWideString()); }

  uint32 FindOrAdd(const TCHAR* Text, int32 Length) {
    if (Length == 0) {
      return 0;
    }
    FWideString Key(Text, Length);
    {
      FReadScopeLock ReadLock(Lock);
      if (const uint32* Found = Indices.Find(Key)) {
        return *Found;
      }
    }
    FWriteScopeLock WriteLock(Lock);
    if (const uint32* Found = Indices.Find(Key)) {
      return *Found;
    }
    const uint32 NewIndex = static_cast<uint32>(Entries.Num());
    Entries.Add(Key);
    Indices.Add(std::move(Key), NewIndex);
    return NewIndex;
  }

  FWideString GetText(uint32 EntryIndex) {
    FReadScopeLock ReadLock(Lock);
    return Entries[static_cast<int32>(EntryIndex)];
  }

 private:
  FReadWriteLock Lock;
  TArray<FWideString> Entries;
  THashMap<FWideString, uint32> Indices;  // ignores ASCII case
};

// Made on first use and never destroyed: names are made by static constructors before main and
// looked up by exit handlers after it.
FNameTable& GetNameTable() {
  static FNameTable* const Table = new FNameTable;
  return *Table;
}

bool IsDigit(TCHAR Char) {
  return Char >= u'0' && Char <= u'9';
}

// The length of the text before a valid "_<digits>" suffix, or -1 when there is none.
int32 SplitNumberSuffix(const TCHAR* Text, int32 Length, uint32& OutValue) {
  int32 Digits = 0;
  while (Digits < Length && IsDigit(Text[Length - 1 - Digits])) {
    ++Digits;
  }
  const int32 Underscore = Length - Digits - 1;
  if (Digits < 1 || Digits > 10 || Underscore < 0 || Text[Underscore] != u'_') {
    return -1;
  }
  if (Digits > 1 && Text[Underscore + 1] == u'0') {
    return -1;
  }
  uint64 Value = 0;
  for (int32 Position = Underscore + 1; Position < Length; ++Position) {
    Value = Value * 10 + static_cast<uint64>(Text[Position] - u'0');
  }
  if (Value > MaxSuffixValue) {
    return -1;
  }
  OutValue = static_cast<uint32>(Value);
  return Underscore;
}
}  // namespace

FNameKey::FNameKey(const TCHAR* Text) {
  Init(Text, Text ? TextLength(Text) : 0);
}

FNameKey::FNameKey(const ANSICHAR* Text) {
  // Text that reaches the limit is replaced whole, so only its first MaxNameLength bytes matter.
  TCHAR Wide[MaxNameLength];
  int32 Length = 0;
  while (Text && Length < MaxNameLength && Text[Length] != 0) {
    Wide[Length] = static_cast<TCHAR>(static_cast<unsigned char>(Text[Length]));
    ++Length;
  }
  Init(Wide, Length);
}

void FNameKey::Init(const TCHAR* Text, int32 Length) {
  if (Length >= MaxNameLength) {
    static constexpr TCHAR SizeExceeded[] = u"ERROR_NAME_SIZE_EXCEEDED";
    Text = SizeExceeded;
    Length = static_cast<int32>(sizeof(SizeExceeded) / sizeof(TCHAR)) - 1;
  }
  uint32 Value = 0;
  const int32 PlainLength = SplitNumberSuffix(Text, Length, Value);
  if (PlainLength >= 0) {
    Number = Value + 1;
    Length = PlainLength;
  }
  Index = GetNameTable().FindOrAdd(Text, Length);
}

FWideString FNameKey::GetPlainText() const {
  return GetNameTable().GetText(Index);
}

FWideString FNameKey::ToString() const {
  FWideString Text = GetPlainText();
  if (Number != 0) {
    TCHAR Digits[12];
    int32 Count = 0;
    uint32 Value = Number - 1;
    do {
      Digits[Count++] = static_cast<TCHAR>(u'0' + Value % 10);
      Value /= 10;
    } while (Value != 0);
    TCHAR Suffix[13];
    Suffix[0] = u'_';
    for (int32 Position = 0; Position < Count; ++Position) {
      Suffix[1 + Position] = Digits[Count - 1 - Position];
    }
    Text.AppendRange(Suffix, Count + 1);
  }
  return Text;
}
