#include "strings/WideString.h"

#include <atomic>
#include <cstdarg>
#include <cstring>

#include "WideFormatInternal.h"
#include "containers/TextHash.h"
#include "memory/Memory.h"
#include "strings/TextCompare.h"
#include "strings/WideFormat.h"

namespace {
const TCHAR EmptyText[1] = {0};

std::atomic<FFormatPassObserver> FormatPassObserver{nullptr};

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

FWideString::FWideString(const TCHAR* Text) : FWideString(Text, TextLength(Text)) {}

FWideString::FWideString(const TCHAR* Text, int32 Count) {
  if (Count > 0) {
    Chars.Reserve(Count + 1);
    AppendRange(Text, Count);
  }
}

FWideString FWideString::FromFormat(const TCHAR* Format, ...) {
  constexpr int32 StackLimit = 512;
  constexpr int32 MaxLimit = 0x7FFFFFFF;
  TCHAR StackBuffer[StackLimit];
  TCHAR* HeapBuffer = nullptr;
  TCHAR* Buffer = StackBuffer;
  int32 Limit = StackLimit;

  va_list Args;
  va_start(Args, Format);
  int32 Result = FormatPass(Buffer, Limit, Format, Args);
  // The formatter reports the full length of a cut output, so only a result at or above the
  // limit asks for a larger buffer; a negative result is an invalid format that no size mends.
  while (Result >= Limit) {
    if (Limit == MaxLimit) {
      Result = -1;
      break;
    }
    Limit = Limit > MaxLimit / 2 ? MaxLimit : Limit * 2;
    HeapBuffer =
        static_cast<TCHAR*>(Reallocate(HeapBuffer, static_cast<uint64>(Limit) * sizeof(TCHAR)));
    Buffer = HeapBuffer;
    Result = FormatPass(Buffer, Limit, Format, Args);
  }
  va_end(Args);

  FWideString String;
  if (Result > 0) {
    String = FWideString(Buffer);
  }
  Release(HeapBuffer);
  return String;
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
