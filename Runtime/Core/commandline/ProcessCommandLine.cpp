// The process command line, joined once from the platform's argument list.
#include "commandline/ProcessCommandLine.h"

#include "CommandLineCharsInternal.h"

namespace {

// Where the quotes of an argument open: -1 when it holds no white space, just after the first
// equals sign when the white space lies only in the value of key=value, else 0.
int32 FindQuoteStart(const FWideString& Argument) {
  int32 Equals = -1;
  for (int32 Index = 0; Index < Argument.Length(); ++Index) {
    if (IsCommandLineWhiteSpace(Argument[Index])) {
      return Equals + 1;
    }
    if (Argument[Index] == u'=' && Equals < 0) {
      Equals = Index;
    }
  }
  return -1;
}

}  // namespace

FWideString JoinCommandLineArguments(const TArray<FWideString>& Arguments) {
  FWideString Line;
  for (int32 Index = 0; Index < Arguments.Num(); ++Index) {
    const FWideString& Argument = Arguments[Index];
    if (Index > 0) {
      Line += u" ";
    }
    const int32 QuoteStart = FindQuoteStart(Argument);
    if (QuoteStart < 0) {
      Line += Argument;
      continue;
    }
    Line.AppendRange(Argument.Text(), QuoteStart);
    Line += u"\"";
    Line.AppendRange(Argument.Text() + QuoteStart, Argument.Length() - QuoteStart);
    Line += u"\"";
  }
  return Line;
}

const TCHAR* GetProcessCommandLine() {
  // Built on first use and never freed: worker threads may read it while the process exits.
  static const FWideString* const Line =
      new FWideString(JoinCommandLineArguments(ReadProcessArguments()));
  return Line->Text();
}
