#include "strings/WideString.h"

#include <cstring>

#include "containers/TextHash.h"
#include "strings/TextCompare.h"

namespace {
const TCHAR EmptyText[1] = {0};
}  // namespace

int32 TextLength(const TCHAR* Text) {
  int32 Length = 0;
  if (Text != nullptr) {
    while (Text[Length] != 0) {
      ++Length;
    }
  }
  return Length;
}

FWideString::FWideString(const TCHAR* Text) : FWideString(Text, TextLength(Text)) {}

FWideString::FWideString(const TCHAR* Text, int32 Count) {
  if (Count > 0) {
    Chars.Reserve(Count + 1);
    AppendRange(Text, Count);
  }
}

const TCHAR* FWideString::Text() const {
  return Chars.Num() > 0 ? Chars.GetData() : EmptyText;
}

void FWideString::AppendRange(const TCHAR* Text, int32 Count) {
  if (Count <= 0) {
    return;
  }
  const int32 OldNum = Chars.Num();
  Chars.AddUninitialized(OldNum == 0 ? Count + 1 : Count);
  TCHAR* Destination = Chars.GetData() + (OldNum == 0 ? 0 : OldNum - 1);
  std::memcpy(Destination, Text, sizeof(TCHAR) * static_cast<uint64>(Count));
  Destination[Count] = 0;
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
