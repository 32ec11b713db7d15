// The process entry: arguments to options, options to a run, and the closing count.
#include "ToolEntry.h"

#include <cstdlib>

#include "FatalError.h"
#include "InterruptHandlerInternal.h"
#include "OptionMap.h"
#include "PrintMessage.h"
#include "StandardOutputInternal.h"
#include "StorageFileTool.h"
#include "ToolArgumentsInternal.h"
#include "ToolVersion.h"
#include "commandline/ProcessArgumentScrub.h"
#include "files/PendingFileTable.h"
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

// A fatal path (out of memory, a crashed worker) ends the process without unwinding anything:
// the outputs in progress go first, and what happened is said where the run's report goes.
void StopOnFatalPath() {
  FPendingFileTable::Stop();
  static constexpr char Message[] =
      "Error: stopped by a fatal error; outputs in progress were removed.\n";
  WriteStandardOutputNow(Message, sizeof(Message) - 1);
}

}  // namespace

int RunToolEntry(int ArgumentCount, char** Arguments) {
  InstallInterruptHandler();
  SetFatalPathHook(StopOnFatalPath);
  TArray<FWideString> OptionArguments = ReadToolArguments(ArgumentCount, Arguments);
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
