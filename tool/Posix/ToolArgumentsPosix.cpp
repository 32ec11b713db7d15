// The tool's arguments from main's byte strings.
#include <cstring>

#include "../ToolArgumentsInternal.h"
#include "strings/ByteNameConversion.h"

TArray<FWideString> ReadToolArguments(int ArgumentCount, char** Arguments) {
  TArray<FWideString> Decoded;
  for (int Index = 1; Index < ArgumentCount; ++Index) {
    const char* Argument = Arguments[Index] != nullptr ? Arguments[Index] : "";
    const size_t Length = std::strlen(Argument);
    // The system caps an argument far below this; the cap only keeps the count in range.
    const int32 Count = Length < 0x7FFFFFFF ? static_cast<int32>(Length) : 0x7FFFFFFF;
    Decoded.Add(DecodeByteName(Argument, Count));
  }
  return Decoded;
}
