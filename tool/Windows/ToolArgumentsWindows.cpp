// The tool's arguments from the system's UTF-16 command line.
#include <utility>

#include "../ToolArgumentsInternal.h"
#include "commandline/ProcessCommandLine.h"

TArray<FWideString> ReadToolArguments(int ArgumentCount, char** Arguments) {
  TArray<FWideString> Process = ReadProcessArguments();
  TArray<FWideString> Decoded;
  // Moved, not copied: each text stays in one buffer, which the caller wipes.
  for (int32 Index = 1; Index < Process.Num(); ++Index) {
    Decoded.Add(std::move(Process[Index]));
  }
  return Decoded;
}
