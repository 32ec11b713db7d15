#include "PrintMessage.h"

#include <cstdarg>
#include <cstdio>

#include "MessageCaptureInternal.h"
#include "ProgressLineInternal.h"

namespace {
thread_local std::string* CapturedText = nullptr;
}  // namespace

void PrintMessage(const char* Format, ...) {
  va_list Args;
  va_start(Args, Format);
  if (CapturedText != nullptr) {
    va_list Measure;
    va_copy(Measure, Args);
    const int Length = std::vsnprintf(nullptr, 0, Format, Measure);
    va_end(Measure);
    if (Length > 0) {
      const size_t Start = CapturedText->size();
      // One more for the closing zero vsnprintf writes, cut off again below.
      CapturedText->resize(Start + static_cast<size_t>(Length) + 1);
      std::vsnprintf(CapturedText->data() + Start, static_cast<size_t>(Length) + 1, Format, Args);
      CapturedText->resize(Start + static_cast<size_t>(Length));
    }
    va_end(Args);
    return;
  }
  const FProgressMessageGuard Guard;
  std::vprintf(Format, Args);
  va_end(Args);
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
