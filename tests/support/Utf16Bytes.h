// Text as the bytes of UTF-16 in either byte order, as editors on Windows write it.
#pragma once

#include <string>

inline std::string Utf16Bytes(const std::u16string& Text, bool bBigEndian) {
  std::string Bytes;
  for (const char16_t Unit : Text) {
    const char High = static_cast<char>(Unit >> 8);
    const char Low = static_cast<char>(Unit & 0xFF);
    Bytes += bBigEndian ? High : Low;
    Bytes += bBigEndian ? Low : High;
  }
  return Bytes;
}

// ASCII text, such as a key, as UTF-16 units.
inline std::u16string Utf16FromAscii(const std::string& Text) {
  return std::u16string(Text.begin(), Text.end());
}
