// FNameKey: an interned, case-insensitive name; the key of modules, features and cipher names.
#pragma once

#include "CoreTypes.h"
#include "containers/HashMap.h"
#include "strings/WideString.h"

// Two 32-bit fields: the index of a text entry in the process-wide name table and a number. A
// trailing "_" and 1 to 10 digits without a leading zero (a lone 0 is allowed) whose value is at
// most 2147483646 become the number, value + 1; any other text stays whole with number 0. A-Z
// and a-z compare equal; the table keeps the spelling of a text's first use. Empty or null text
// is the none name (entry 0, number 0); text of 1024 characters or more becomes
// "ERROR_NAME_SIZE_EXCEEDED". Safe to make from any thread, also before main and after it.
class FNameKey {
 public:
  constexpr FNameKey() = default;
  FNameKey(const TCHAR* Text);
  // Each byte is one character (0 to 255).
  FNameKey(const ANSICHAR* Text);

  uint32 GetIndex() const { return Index; }
  uint32 GetNumber() const { return Number; }
  bool IsNone() const { return Index == 0 && Number == 0; }

  // The text entry, without the number.
  FWideString GetPlainText() const;
  // The text entry followed by "_" and number - 1 when there is a number.
  FWideString ToString() const;

  friend bool operator==(FNameKey A, FNameKey B) {
    return A.Index == B.Index && A.Number == B.Number;
  }
  friend bool operator!=(FNameKey A, FNameKey B) { return !(A == B); }

 private:
  void Init(const TCHAR* Text, int32 Length);

  uint32 Index = 0;
  uint32 Number = 0;
};

template <>
struct TMapKeyFuncs<FNameKey> {
  static uint32 GetHash(FNameKey Key) { return Key.GetIndex() * 0x9E3779B1u + Key.GetNumber(); }
  static bool Matches(FNameKey A, FNameKey B) { return A == B; }
};
