// Arguments of any text paired into the option map and read by ParseOptions, then the key
// prepared from them: the map must hold exactly the pairs the pairing rule gives, the tool's
// fields and verdict must follow from the map, and the key must be 32 bytes or none.
#include <cstdio>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzText.h"
#include "OptionMap.h"
#include "StorageFileTool.h"
#include "strings/TextCompare.h"

namespace {

struct FExpectedPair {
  FWideString Key;
  FWideString Value;
};

// The pairing rule, kept as a plain list: a value never begins with a dash, except the lone "-"
// of -keyfile; the later of two keys equal but for ASCII case replaces the earlier pair, key text
// included.
TArray<FExpectedPair> PairArguments(const TArray<FWideString>& Arguments) {
  TArray<FExpectedPair> Pairs;
  for (int32 Index = 0; Index < Arguments.Num(); ++Index) {
    FExpectedPair Pair{Arguments[Index], FWideString()};
    const bool bKeyFileDash = CompareNoCase(Pair.Key.Text(), u"-keyfile") == 0 &&
                              Index + 1 < Arguments.Num() &&
                              Arguments[Index + 1] == FWideString(u"-");
    if (Index + 1 < Arguments.Num() && (Arguments[Index + 1].Text()[0] != u'-' || bKeyFileDash)) {
      Pair.Value = Arguments[++Index];
    }
    bool bReplaced = false;
    for (FExpectedPair& Existing : Pairs) {
      if (CompareNoCase(Existing.Key.Text(), Pair.Key.Text()) == 0) {
        Existing = Pair;
        bReplaced = true;
      }
    }
    if (!bReplaced) {
      Pairs.Add(Pair);
    }
  }
  return Pairs;
}

FWideString ExpectedValue(const TArray<FExpectedPair>& Pairs, const TCHAR* Name) {
  for (const FExpectedPair& Pair : Pairs) {
    if (CompareNoCase(Pair.Key.Text(), Name) == 0) {
      return Pair.Value;
    }
  }
  return FWideString();
}

bool HasExpectedKey(const TArray<FExpectedPair>& Pairs, const TCHAR* Name) {
  for (const FExpectedPair& Pair : Pairs) {
    if (CompareNoCase(Pair.Key.Text(), Name) == 0) {
      return true;
    }
  }
  return false;
}

void CheckMap(const FOptionMap& Options, const TArray<FExpectedPair>& Pairs) {
  FUZZ_CHECK(Options.Num() == Pairs.Num());
  for (const FExpectedPair& Pair : Pairs) {
    const FWideString* Value = Options.Find(Pair.Key);
    FUZZ_CHECK(Value != nullptr && *Value == Pair.Value);
    const FWideString* OtherCase = Options.Find(SwapAsciiCase(Pair.Key));
    FUZZ_CHECK(OtherCase == Value);
  }
  int32 Visited = 0;
  for (const auto& Element : Options) {
    ++Visited;
    // The stored key is the later text, exactly as given.
    bool bFound = false;
    for (const FExpectedPair& Pair : Pairs) {
      bFound = bFound || (Pair.Key == Element.Key && Pair.Value == Element.Value);
    }
    FUZZ_CHECK(bFound);
  }
  FUZZ_CHECK(Visited == Pairs.Num());
}

void CheckTool(const FOptionMap& Options, const TArray<FExpectedPair>& Pairs) {
  FStorageFileTool Tool;
  Tool.ParseOptions(Options);

  FUZZ_CHECK(Tool.GetInput() == ExpectedValue(Pairs, u"-input"));
  FUZZ_CHECK(Tool.GetOutput() == ExpectedValue(Pairs, u"-output"));
  FUZZ_CHECK(Tool.GetKey() == ExpectedValue(Pairs, u"-key"));
  FUZZ_CHECK(Tool.GetKeyFile() == ExpectedValue(Pairs, u"-keyfile"));
  FUZZ_CHECK(Tool.GetUser() == ExpectedValue(Pairs, u"-user"));
  const bool bTitleMode = CompareNoCase(ExpectedValue(Pairs, u"-mode").Text(), u"title") == 0;
  FUZZ_CHECK(Tool.IsTitleMode() == bTitleMode);
  const bool bEncrypt = HasExpectedKey(Pairs, u"-encrypt");
  FUZZ_CHECK(Tool.IsEncrypt() == bEncrypt);
  const bool bVerify = HasExpectedKey(Pairs, u"-verify");
  FUZZ_CHECK(Tool.IsVerify() == bVerify);
  const bool bHelp = HasExpectedKey(Pairs, u"--help") || HasExpectedKey(Pairs, u"-h");
  const bool bValid = !Tool.GetInput().IsEmpty() && (bVerify || !Tool.GetOutput().IsEmpty()) &&
                      (!Tool.GetKey().IsEmpty() || !Tool.GetKeyFile().IsEmpty()) &&
                      (bTitleMode || !Tool.GetUser().IsEmpty()) && !bHelp &&
                      !(bEncrypt && !bTitleMode) && !(bVerify && bEncrypt);
  FUZZ_CHECK(Tool.IsValid() == bValid);

  const int32 KeyLength = Tool.GetKey().Length();
  const FSecretBytes KeyBytes = Tool.DecodeKey();
  FUZZ_CHECK(KeyBytes.Num() == ((KeyLength == 63 || KeyLength == 64) ? 32 : 0));
  const FSecretBytes UserKeyBytes = Tool.PrepareVornholdKey();
  FUZZ_CHECK(UserKeyBytes.Num() == KeyBytes.Num());
  for (int32 Index = 0; Index < KeyBytes.Num(); ++Index) {
    const uint8 Mix =
        Index < Tool.GetUser().Length() ? static_cast<uint8>(Tool.GetUser()[Index] & 0xFF) : 0;
    FUZZ_CHECK(UserKeyBytes[Index] == (KeyBytes[Index] ^ Mix));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The usage text and the key message go to standard output on nearly every input.
  return std::freopen("/dev/null", "w", stdout) != nullptr ? 0 : 1;
}

// The arguments are the input's texts, one after another, each ended by a zero byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FFuzzInput Input(Data, Size);
  TArray<FWideString> Arguments;
  while (!Input.IsEmpty()) {
    Arguments.Add(Input.TakeText());
  }
  const TArray<FExpectedPair> Pairs = PairArguments(Arguments);
  const FOptionMap Options = BuildOptionMap(Arguments);
  CheckMap(Options, Pairs);
  CheckTool(Options, Pairs);
  return 0;
}
