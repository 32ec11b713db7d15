// Pairing the command-line arguments into options.
#include "OptionMap.h"

FOptionMap BuildOptionMap(const TArray<FWideString>& Arguments) {
  FOptionMap Options;
  int32 Index = 0;
  while (Index < Arguments.Num()) {
    const bool bHasValue = Index + 1 < Arguments.Num() && Arguments[Index + 1].Text()[0] != u'-';
    if (bHasValue) {
      Options.Add(Arguments[Index], Arguments[Index + 1]);
      Index += 2;
    } else {
      Options.Add(Arguments[Index], FWideString());
      Index += 1;
    }
  }
  return Options;
}
