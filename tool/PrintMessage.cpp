/*
 * Formats printf-style messages: with an FMessageCapture alive on the calling thread the text is
 * appended to its string, otherwise written to standard output while the progress line is off the
 * terminal; Take hands the collected text over.
 */
#include "PrintMessage.h"

#include <cstdarg>
#include <cstdio>

#include "MessageCaptureInternal.h"
#include "ProgressLineInternal.h"
#include "StandardOutputInternal.h"

namespace {
thread_local std::string* CapturedText = nullptr;
}  // namespace

void PrintMessage(const char* Format, ...) {
  va_list Args;
  va_start(Args, Format);
  va_list Measure;
  va_copy(Measure, Args);
  // Measures on a copy, since a va_list is used up once read; a negative length (a format error)
  // prints nothing.
  const int Length = std::vsnprintf(nullptr, 0, Format, Measure);
  va_end(Measure);
  std::string Printed;
  std::string& Text = CapturedText != nullptr ? *CapturedText : Printed;
  const size_t Start = Text.size();
  if (Length > 0) {
    // One more for the closing zero vsnprintf writes, cut off again below.
    Text.resize(Start + static_cast<size_t>(Length) + 1);
    std::vsnprintf(Text.data() + Start, static_cast<size_t>(Length) + 1, Format, Args);
    Text.resize(Start + static_cast<size_t>(Length));
  }
  va_end(Args);
  if (CapturedText == nullptr && Length > 0) {
    const FProgressMessageGuard Guard;
    WriteStandardOutput(Printed.data(), Length);
  }
}

FMessageCapture::FMessageCapture() {
  CapturedText = &Text;
}

FMessageCapture::~FMessageCapture() {
  CapturedText = nullptr;
}

std::string FMessageCapture::Take() {
  std::string Taken;
  Taken.swap(Text);
  return Taken;
}
