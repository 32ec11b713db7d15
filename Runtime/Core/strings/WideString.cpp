#include "strings/WideString.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <utility>

#include "WideFormatInternal.h"
#include "containers/TextHash.h"
#include "memory/SecretBytes.h"
#include "strings/TextCompare.h"
#include "strings/WideFormat.h"

namespace {
const TCHAR EmptyText[1] = {0};

std::atomic<FFormatPassObserver> FormatPassObserver{nullptr};

// First exact occurrence of Pattern in Text; Text itself for an empty pattern.
const TCHAR* SearchTextExact(const TCHAR* Text, const TCHAR* Pattern) {
  if (Pattern[0] == 0) {
    return Text;
  }
  for (; *Text != 0; ++Text) {
    int32 Index = 0;
    while (Pattern[Index] != 0 && Text[Index] == Pattern[Index]) {
      ++Index;
    }
    if (Pattern[Index] == 0) {
      return Text;
    }
  }
  return nullptr;
}

const TCHAR* SearchText(const TCHAR* Text, const TCHAR* Pattern, ESearchCase Case) {
  return Case == ESearchCase::IgnoreCase ? SearchTextNoCase(Text, Pattern)
                                         : SearchTextExact(Text, Pattern);
}

int32 FormatPass(TCHAR* Buffer, int32 Limit, const TCHAR* Format, va_list Args) {
  if (FFormatPassObserver Observer = FormatPassObserver.load(std::memory_order_relaxed)) {
    Observer(Limit);
  }
  return FormatWide(Buffer, Limit, Format, Args);
}
}  // namespace

void SetFormatPassObserver(FFormatPassObserver Observer) {
  FormatPassObserver.store(Observer, std::memory_order_relaxed);
}

int32 TextLength(const TCHAR* Text) {
  int32 Length = 0;
  if (Text != nullptr) {
    while (Text[Length] != 0) {
      ++Length;
    }
  }
  return Length;
}

void WipeString(FWideString& Text) {
  TArray<TCHAR>& Chars = Text.GetCharArray();
  WipeBytes(Chars.GetData(), sizeof(TCHAR) * static_cast<uint64>(Chars.Capacity()));
  Chars.Empty();
}

FWideString::FWideString(const TCHAR* Text) : FWideString(Text, TextLength(Text)) {}

FWideString::FWideString(const TCHAR* Text, int32 Count) {
  if (Count > 0) {
    Chars.Reserve(Count + 1);
    AppendRange(Text, Count);
  }
}

FWideString FWideString::FromFormat(const TCHAR* Format, ...) {
  constexpr int32 MaxLimit = 0x7FFFFFFF;
  // The first pass formats on the stack; longer output moves to a heap block of the limit.
  TInlineArray<TCHAR, 512> Buffer;
  Buffer.SetNumUninitialized(Buffer.Capacity());
  int32 Limit = Buffer.Num();

  va_list Args;
  va_start(Args, Format);
  int32 Result = FormatPass(Buffer.GetData(), Limit, Format, Args);
  // The formatter reports the full length of a cut output, so only a result at or above the
  // limit asks for a larger buffer; a negative result is an invalid format that no size mends.
  while (Result >= Limit) {
    if (Limit == MaxLimit) {
      Result = -1;
      break;
    }
    Limit = Limit > MaxLimit / 2 ? MaxLimit : Limit * 2;
    Buffer.Reset();
    Buffer.Reserve(Limit);
    Buffer.SetNumUninitialized(Limit);
    Result = FormatPass(Buffer.GetData(), Limit, Format, Args);
  }
  va_end(Args);

  return Result > 0 ? FWideString(Buffer.GetData()) : FWideString();
}

const TCHAR* FWideString::Text() const {
  return Chars.Num() > 0 ? Chars.GetData() : EmptyText;
}

void FWideString::AppendRange(const TCHAR* Text, int32 Count) {
  if (Count <= 0) {
    return;
  }
  const int32 OldNum = Chars.Num();
  // Text may lie inside this string (s += s), whose characters move when it grows.
  const int32 OwnIndex = Chars.IndexOfAddress(Text);
  Chars.AddUninitialized(OldNum == 0 ? Count + 1 : Count);
  if (OwnIndex != -1) {
    Text = Chars.GetData() + OwnIndex;
  }
  TCHAR* Destination = Chars.GetData() + (OldNum == 0 ? 0 : OldNum - 1);
  std::memmove(Destination, Text, sizeof(TCHAR) * static_cast<uint64>(Count));
  Destination[Count] = 0;
}

int32 FWideString::Search(const TCHAR* Pattern, ESearchCase Case, ESearchDirection Direction,
                          int32 Start) const {
  if (Pattern == nullptr) {
    return -1;
  }
  const int32 StringLength = Length();
  const TCHAR* Units = Text();
  if (Direction == ESearchDirection::FromStart) {
    const int32 From = Start >= StringLength ? StringLength - 1 : Start;
    const TCHAR* Found = SearchText(Units + (From < 0 ? 0 : From), Pattern, Case);
    return Found != nullptr ? static_cast<int32>(Found - Units) : -1;
  }
  const int32 PatternLength = TextLength(Pattern);
  const int32 End = Start == -1 || Start >= StringLength ? StringLength : Start;
  // Candidates end at or before End, inside the string, so the comparisons never meet its zero.
  const uint64 Count = static_cast<uint64>(PatternLength);
  for (int32 Candidate = End - (PatternLength > 1 ? PatternLength : 1); Candidate >= 0;
       --Candidate) {
    const TCHAR* At = Units + Candidate;
    const bool bMatch = Case == ESearchCase::IgnoreCase
                            ? CompareNoCaseN(At, Pattern, Count) == 0
                            : std::memcmp(At, Pattern, sizeof(TCHAR) * Count) == 0;
    if (bMatch) {
      return Candidate;
    }
  }
  return -1;
}

bool FWideString::HasPrefix(const TCHAR* Prefix, ESearchCase Case) const {
  if (Prefix == nullptr || Prefix[0] == 0) {
    return false;
  }
  const int32 PrefixLength = TextLength(Prefix);
  const TCHAR* Units = Text();
  if (Case == ESearchCase::IgnoreCase) {
    return CompareNoCaseN(Units, Prefix, static_cast<uint64>(PrefixLength)) == 0;
  }
  // The string's zero differs from every unit of the prefix, so a shorter string stops here.
  for (int32 Index = 0; Index < PrefixLength; ++Index) {
    if (Units[Index] != Prefix[Index]) {
      return false;
    }
  }
  return true;
}

int32 FWideString::ReplaceAll(const TCHAR* From, const TCHAR* To, ESearchCase Case) {
  if (Chars.Num() < 2 || From == nullptr || From[0] == 0 || To == nullptr) {
    return 0;
  }
  const int32 FromLength = TextLength(From);
  const int32 ToLength = TextLength(To);
  if (Case == ESearchCase::Exact && FromLength == ToLength &&
      std::memcmp(From, To, sizeof(TCHAR) * static_cast<uint64>(FromLength)) == 0) {
    return 0;
  }

  int32 Count = 0;
  if (FromLength == ToLength) {
    TCHAR* Units = Chars.GetData();
    const int32 StringLength = Length();
    int32 Position = 0;
    while (const TCHAR* Found = SearchText(Units + Position, From, Case)) {
      const int32 Index = static_cast<int32>(Found - Units);
      // memmove: the replacement may lie inside this very string.
      std::memmove(Units + Index, To, sizeof(TCHAR) * static_cast<uint64>(ToLength));
      ++Count;
      Position = Index + FromLength;
      if (Position >= StringLength) {
        break;
      }
    }
    return Count;
  }

  const TCHAR* Found = SearchText(Text(), From, Case);
  if (Found == nullptr) {
    return 0;
  }
  // The old storage stays alive until the end, so From and To may point into it.
  const TArray<TCHAR> Old = std::move(Chars);
  const TCHAR* Rest = Old.GetData();
  const TCHAR* OldEnd = Old.GetData() + Old.Num() - 1;
  while (Found != nullptr) {
    AppendRange(Rest, static_cast<int32>(Found - Rest));
    AppendRange(To, ToLength);
    ++Count;
    Rest = Found + FromLength;
    Found = SearchText(Rest, From, Case);
  }
  AppendRange(Rest, static_cast<int32>(OldEnd - Rest));
  return Count;
}

void FWideString::CutAtZero() {
  const int32 OldNum = Chars.Num();
  if (OldNum == 0) {
    return;
  }
  const TCHAR* Units = Chars.GetData();
  int32 ZeroIndex = 0;
  while (ZeroIndex < OldNum && Units[ZeroIndex] != 0) {
    ++ZeroIndex;
  }
  if (ZeroIndex == OldNum) {
    // Every unit was overwritten: keep them all and terminate after them.
    Chars.Add(0);
    return;
  }
  const int32 NewNum = ZeroIndex == 0 ? 0 : ZeroIndex + 1;
  if (NewNum != OldNum) {
    Chars.SetNumUninitialized(NewNum);
  }
}

FWideString& FWideString::operator+=(const TCHAR* Text) {
  AppendRange(Text, TextLength(Text));
  return *this;
}

bool operator==(const FWideString& A, const FWideString& B) {
  return A.Length() == B.Length() &&
         std::memcmp(A.Text(), B.Text(), sizeof(TCHAR) * static_cast<uint64>(A.Length())) == 0;
}

uint32 TMapKeyFuncs<FWideString>::GetHash(const FWideString& Key) {
  return HashTextNoCase(Key.Text(), Key.Length());
}

bool TMapKeyFuncs<FWideString>::Matches(const FWideString& A, const FWideString& B) {
  return CompareNoCase(A.Text(), B.Text()) == 0;
}
