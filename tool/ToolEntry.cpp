// The process entry: arguments to options, options to a run, and the closing count.
#include "ToolEntry.h"

#include <cstring>

#include "InterruptHandlerInternal.h"
#include "OptionMap.h"
#include "PrintMessage.h"
#include "StorageFileTool.h"
#include "ToolVersion.h"
#include "strings/ByteNameConversion.h"

int RunToolEntry(int ArgumentCount, const char* const* Arguments) {
  InstallInterruptHandler();
  TArray<FWideString> OptionArguments;
  for (int Index = 1; Index < ArgumentCount; ++Index) {
    const char* Argument = Arguments[Index] != nullptr ? Arguments[Index] : "";
    const size_t Length = std::strlen(Argument);
    // The system caps an argument far below this; the cap only keeps the count in range.
    const int32 Count = Length < 0x7FFFFFFF ? static_cast<int32>(Length) : 0x7FFFFFFF;
    OptionArguments.Add(DecodeByteName(Argument, Count));
  }
  const FOptionMap Options = BuildOptionMap(OptionArguments);
  // Asked for the version, the tool reports it and does nothing else, whatever other options say.
  if (AsksForVersion(Options)) {
    PrintVersion();
    return 0;
  }

  FStorageFileTool& Tool = FStorageFileTool::Get();
  Tool.ParseOptions(Options);
  if (Tool.IsValid()) {
    PrintMessage("Files Processed: %u\n", static_cast<unsigned>(Tool.RunTool()));
  }
  return Tool.GetExitCode();
}
