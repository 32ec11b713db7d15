// FWideString: the runtime's string of UTF-16 code units.
#pragma once

#include "CoreTypes.h"
#include "containers/Array.h"
#include "containers/HashMap.h"

// Whether a search compares code units exactly or ignores the case of the ASCII letters.
enum class ESearchCase : uint8 { Exact = 0, IgnoreCase = 1 };

enum class ESearchDirection : uint8 { FromStart = 0, FromEnd = 1 };

// A TArray of TCHAR whose last element is a zero whenever it holds anything, so its length is
// the element count minus one. An empty string allocates nothing and Text() is never null.
// Characters are not validated: unpaired surrogates pass through.
class FWideString {
 public:
  FWideString() = default;
  // Null or empty text allocates nothing; otherwise exactly Length + 1 characters are reserved.
  FWideString(const TCHAR* Text);
  FWideString(const TCHAR* Text, int32 Count);
  FWideString(const FWideString& Other) = default;
  FWideString(FWideString&& Other) noexcept = default;
  FWideString& operator=(const FWideString& Other) = default;
  FWideString& operator=(FWideString&& Other) noexcept = default;

  // printf-style formatting of wide text (%s takes const TCHAR*; see FormatWide). Output up to
  // 511 characters is formatted on the stack; longer output is formatted again into a heap
  // buffer doubled until it fits. An invalid format gives an empty string.
  static FWideString FromFormat(const TCHAR* Format, ...);

  const TCHAR* Text() const;
  int32 Length() const { return Chars.Num() > 0 ? Chars.Num() - 1 : 0; }
  bool IsEmpty() const { return Length() == 0; }

  TCHAR& operator[](int32 Index) { return Chars[Index]; }
  TCHAR operator[](int32 Index) const { return Chars[Index]; }

  // The characters with their terminating zero (empty when nothing was ever stored).
  TArray<TCHAR>& GetCharArray() { return Chars; }
  const TArray<TCHAR>& GetCharArray() const { return Chars; }

  // Appends Count characters, growing by the array growth rule; a count of 0 changes nothing.
  void AppendRange(const TCHAR* Text, int32 Count);

  FWideString& operator+=(const TCHAR* Text);
  FWideString& operator+=(const FWideString& Other) {
    AppendRange(Other.Text(), Other.Length());
    return *this;
  }

  // Index of Pattern, or -1 (also for a null pattern). From the start the search begins at Start
  // clamped into the string (0 for -1). From the end the match must lie entirely before Start
  // (the whole string for -1 or a start at or past the end), and the last such match is found.
  int32 Search(const TCHAR* Pattern, ESearchCase Case = ESearchCase::Exact,
               ESearchDirection Direction = ESearchDirection::FromStart, int32 Start = -1) const;

  // False for a null or empty prefix.
  bool HasPrefix(const TCHAR* Prefix, ESearchCase Case = ESearchCase::Exact) const;

  // Replaces every occurrence of From, left to right without overlaps, and returns how many were
  // replaced. Same-length texts are replaced in place without reallocating; otherwise the string
  // is rebuilt. Nothing happens for a null or empty From or a null To.
  int32 ReplaceAll(const TCHAR* From, const TCHAR* To, ESearchCase Case = ESearchCase::Exact);

  // Ends the string at its first zero after its characters were written through GetCharArray(),
  // releasing storage that has become too loose. A zero is appended when none is there.
  void CutAtZero();

  // Exact comparison by code units.
  friend bool operator==(const FWideString& A, const FWideString& B);

 private:
  TArray<TCHAR> Chars;
};

// Length of a zero-terminated wide text.
int32 TextLength(const TCHAR* Text);

// For a string that held a key: wipes every character its block has room for (WipeBytes), then
// releases the block, leaving the string empty. A string grown after it got the key has left
// older blocks behind unwiped, so such strings are made once at their full size.
void WipeString(FWideString& Text);

// Map keys of wide text: equal when CompareNoCase is 0, hashed by HashTextNoCase.
template <>
struct TMapKeyFuncs<FWideString> {
  static uint32 GetHash(const FWideString& Key);
  static bool Matches(const FWideString& A, const FWideString& B);
};
