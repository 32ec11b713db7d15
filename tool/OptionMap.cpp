// Pairing the command-line arguments into options.
#include "OptionMap.h"

#include "strings/TextCompare.h"

namespace {

// An argument is taken as the value of the one before it unless it starts with '-'; a lone "-"
// still counts as the value of "-keyfile" (any letter case), where it names standard input.
bool IsValueOf(const FWideString& Name, const FWideString& Argument) {
  if (Argument.Text()[0] != u'-') {
    return true;
  }
  return Argument.Length() == 1 && CompareNoCase(Name.Text(), u"-keyfile") == 0;
}

}  // namespace

// Each argument is visited once, as a name with its value's index or alone with -1. For "-input a
// -encrypt -key b" the visits are (0,1), (2,-1), (3,4).
void ForEachOptionPair(const TArray<FWideString>& Arguments,
                       TFunctionRef<void(int32 NameIndex, int32 ValueIndex)> Visit) {
  int32 Index = 0;
  while (Index < Arguments.Num()) {
    if (Index + 1 < Arguments.Num() && IsValueOf(Arguments[Index], Arguments[Index + 1])) {
      Visit(Index, Index + 1);
      Index += 2;
    } else {
      Visit(Index, -1);
      Index += 1;
    }
  }
}

FOptionMap BuildOptionMap(const TArray<FWideString>& Arguments) {
  FOptionMap Options;
  ForEachOptionPair(Arguments, [&](int32 NameIndex, int32 ValueIndex) {
    // A repeated option's earlier value is wiped before the new one is added.
    WipeOptionValue(Options, Arguments[NameIndex].Text());
    Options.Add(Arguments[NameIndex], ValueIndex >= 0 ? Arguments[ValueIndex] : FWideString());
  });
  return Options;
}

void WipeOptionValue(FOptionMap& Options, const TCHAR* Name) {
  if (FWideString* Value = Options.Find(FWideString(Name))) {
    WipeString(*Value);
  }
}
