// Wide text as UTF-8, so that assertions print paths readably.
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
