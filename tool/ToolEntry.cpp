// The process entry: arguments to options, options to a run, and the closing count.
#include "ToolEntry.h"

#include <cstdlib>
#include <cstring>

#include "InterruptHandlerInternal.h"
#include "OptionMap.h"
#include "PrintMessage.h"
#include "StorageFileTool.h"
#include "ToolVersion.h"
#include "commandline/ProcessArgumentScrub.h"
#include "strings/ByteNameConversion.h"
#include "strings/TextCompare.h"

namespace {

// Hides every -key value in the process list; Arguments are the tool's, the executable's path left
// out.
void ScrubKeyArguments(int ArgumentCount, char** ProcessArguments,
                       const TArray<FWideString>& Arguments) {
  TArray<int32> KeyIndices;
  ForEachOptionPair(Arguments, [&](int32 NameIndex, int32 ValueIndex) {
    if (ValueIndex >= 0 && CompareNoCase(Arguments[NameIndex].Text(), u"-key") == 0) {
      KeyIndices.Add(ValueIndex + 1);
    }
  });
  ScrubProcessArguments(ArgumentCount, ProcessArguments, KeyIndices);
}

}  // namespace

int RunToolEntry(int ArgumentCount, char** Arguments) {
  InstallInterruptHandler();
  TArray<FWideString> OptionArguments;
  for (int Index = 1; Index < ArgumentCount; ++Index) {
    const char* Argument = Arguments[Index] != nullptr ? Arguments[Index] : "";
    const size_t Length = std::strlen(Argument);
    // The system caps an argument far below this; the cap only keeps the count in range.
    const int32 Count = Length < 0x7FFFFFFF ? static_cast<int32>(Length) : 0x7FFFFFFF;
    OptionArguments.Add(DecodeByteName(Argument, Count));
  }
  ScrubKeyArguments(ArgumentCount, Arguments, OptionArguments);
  FOptionMap Options = BuildOptionMap(OptionArguments);
  for (FWideString& Argument : OptionArguments) {
    WipeString(Argument);
  }
  // Asked for the version, the tool reports it and does nothing else, whatever other options say.
  if (AsksForVersion(Options)) {
    WipeOptionValue(Options, u"-key");
    PrintVersion();
    return 0;
  }

  FStorageFileTool& Tool = FStorageFileTool::Get();
  Tool.ParseOptions(Options, std::getenv("QUARNEL_KEY"));
  WipeOptionValue(Options, u"-key");
  if (Tool.IsValid()) {
    PrintMessage("Files Processed: %u\n", static_cast<unsigned>(Tool.RunTool()));
  }
  return Tool.GetExitCode();
}
