// Wide text as UTF-8 and back, so that assertions print paths readably and tests can name files.
#pragma once

#include <string>

#include "strings/Utf8Conversion.h"
#include "strings/WideString.h"

inline std::string Utf8Text(const TCHAR* Text) {
  FUtf8TextBuffer Buffer(Text);
  return Buffer.Get() ? std::string(Buffer.Get(), Buffer.Length()) : std::string();
}

inline std::string Utf8Text(const FWideString& Text) {
  return Utf8Text(Text.Text());
}

// UTF-8 bytes (such as a std::filesystem path) as wide text.
inline FWideString WideText(const std::string& Text) {
  return DecodeUtf8(Text.data(), static_cast<int32>(Text.size()));
}
