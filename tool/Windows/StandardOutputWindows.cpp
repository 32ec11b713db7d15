// Standard output on Windows: CR LF line ends, UTF-16 on a console, the bytes elsewhere.
#include "../StandardOutputInternal.h"
#include "Windows/WideCall.h"
#include "Windows/WindowsHeaders.h"
#include "containers/Array.h"
#include "strings/Utf8Conversion.h"

namespace {

// Writes everything, as WriteFile and WriteConsoleW may take part of it at a time.
template <typename CharType, typename WriteFunction>
void WriteAll(const CharType* Text, int32 Count, WriteFunction&& Write) {
  while (Count > 0) {
    DWORD Written = 0;
    if (!Write(Text, static_cast<DWORD>(Count), Written) || Written == 0) {
      return;
    }
    Text += Written;
    Count -= static_cast<int32>(Written);
  }
}

}  // namespace

void WriteStandardOutput(const char* Text, int32 Count) {
  TArray<char> Lines;
  Lines.Reserve(Count + Count / 16 + 2);
  for (int32 Index = 0; Index < Count; ++Index) {
    if (Text[Index] == '\n' && (Index == 0 || Text[Index - 1] != '\r')) {
      Lines.Add('\r');
    }
    Lines.Add(Text[Index]);
  }
  const HANDLE Output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD Mode = 0;
  if (GetConsoleMode(Output, &Mode)) {
    const FWideString Wide = DecodeUtf8(Lines.GetData(), Lines.Num());
    WriteAll(Wide.Text(), Wide.Length(), [&](const TCHAR* Chars, DWORD Size, DWORD& Written) {
      return WriteConsoleW(Output, AsWideCall(Chars), Size, &Written, nullptr) != 0;
    });
    return;
  }
  WriteAll(Lines.GetData(), Lines.Num(), [&](const char* Bytes, DWORD Size, DWORD& Written) {
    return WriteFile(Output, Bytes, Size, &Written, nullptr) != 0;
  });
}

void WriteStandardOutputNow(const char* Text, int32 Count) {
  // ASCII text, CR LF line ends: a console shows its bytes as they are.
  char Lines[512];
  int32 Used = 0;
  for (int32 Index = 0; Index < Count && Used + 2 <= static_cast<int32>(sizeof(Lines)); ++Index) {
    if (Text[Index] == '\n') {
      Lines[Used++] = '\r';
    }
    Lines[Used++] = Text[Index];
  }
  const HANDLE Output = GetStdHandle(STD_OUTPUT_HANDLE);
  WriteAll(Lines, Used, [&](const char* Bytes, DWORD Size, DWORD& Written) {
    return WriteFile(Output, Bytes, Size, &Written, nullptr) != 0;
  });
}
