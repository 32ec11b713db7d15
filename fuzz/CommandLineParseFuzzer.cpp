// Switch and value search in any command-line text. Letter case must never matter, a switch or
// value appended after the text must be found, and a value must be a piece of the text that
// holds none of the characters that end it.
#include <cwctype>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzText.h"
#include "commandline/CommandLineParse.h"
#include "strings/TextCompare.h"

namespace {

bool IsBlank(TCHAR Unit) {
  return Unit == u' ' || Unit == u'\r' || Unit == u'\n' || Unit == u'\t';
}

bool ContainsText(const FWideString& Text, const FWideString& Piece) {
  return Piece.IsEmpty() || Text.Search(Piece.Text()) >= 0;
}

// The value that ParseValue must give for Rest, the text right after the key.
FWideString ExpectedValue(const FWideString& Rest, bool bStopAtSeparators) {
  const TCHAR* Start = Rest.Text();
  if (*Start == u'"') {
    ++Start;
    const TCHAR* End = Start;
    while (*End != 0 && *End != u'"') {
      ++End;
    }
    return FWideString(Start, static_cast<int32>(End - Start));
  }
  while (IsBlank(*Start)) {
    ++Start;
  }
  const TCHAR* End = Start;
  while (*End != 0 && !IsBlank(*End) && !(bStopAtSeparators && (*End == u',' || *End == u')'))) {
    ++End;
  }
  return FWideString(Start, static_cast<int32>(End - Start));
}

void CheckSwitch(const FWideString& Text, const FWideString& Name) {
  const bool bFound = HasSwitch(Text.Text(), Name.Text());
  FUZZ_CHECK(HasSwitch(SwapAsciiCase(Text).Text(), Name.Text()) == bFound);
  FUZZ_CHECK(HasSwitch(Text.Text(), SwapAsciiCase(Name).Text()) == bFound);
  if (bFound) {
    FUZZ_CHECK(!Name.IsEmpty());
    FWideString Dashed(u"-");
    Dashed += Name;
    FWideString Slashed(u"/");
    Slashed += Name;
    FUZZ_CHECK(SearchTextNoCase(Text.Text(), Dashed.Text()) != nullptr ||
               SearchTextNoCase(Text.Text(), Slashed.Text()) != nullptr);
  }
  // A dashed name glued to a letter is no switch. A name without white space cannot end
  // anywhere but at the very end, so nothing else in the glued part can count either.
  bool bHasWhiteSpace = false;
  for (int32 Index = 0; Index < Name.Length(); ++Index) {
    bHasWhiteSpace = bHasWhiteSpace || std::iswspace(static_cast<wint_t>(Name[Index])) != 0;
  }
  if (!bFound && !Name.IsEmpty() && Name[0] != u'"' && !bHasWhiteSpace) {
    FWideString Glued(Text);
    Glued += u"x-";
    Glued += Name;
    FUZZ_CHECK(!HasSwitch(Glued.Text(), Name.Text()));
  }
  // Outside quotes, after a blank, a dashed name that ends the text is a switch. A name that
  // opens with a quote is left out: a refused place does not count the quote it starts with.
  if (!Name.IsEmpty() && Name[0] != u'"' && CountUnit(Text, u'"') % 2 == 0) {
    FWideString Appended(Text);
    Appended += u" -";
    Appended += Name;
    FUZZ_CHECK(HasSwitch(Appended.Text(), Name.Text()));
  }
}

void CheckValue(const FWideString& Text, const FWideString& Key, const FWideString& Rest,
                bool bStopAtSeparators) {
  const FWideString Untouched(u"\x1F untouched");
  FWideString Value(Untouched);
  const bool bFound = ParseValue(Text.Text(), Key.Text(), Value, bStopAtSeparators);
  FWideString OtherCase(Untouched);
  FUZZ_CHECK(ParseValue(Text.Text(), SwapAsciiCase(Key).Text(), OtherCase, bStopAtSeparators) ==
             bFound);
  FUZZ_CHECK(OtherCase == Value);
  if (!bFound) {
    FUZZ_CHECK(Value == Untouched);
  } else {
    FUZZ_CHECK(ContainsText(Text, Value));
    // A value holding what ends an unquoted one was quoted: it holds no quote and follows one.
    bool bHoldsEnd = false;
    for (int32 Index = 0; Index < Value.Length(); ++Index) {
      bHoldsEnd = bHoldsEnd || IsBlank(Value[Index]) ||
                  (bStopAtSeparators && (Value[Index] == u',' || Value[Index] == u')'));
    }
    if (bHoldsEnd) {
      FWideString Quoted(u"\"");
      Quoted += Value;
      FUZZ_CHECK(!ContainsUnit(Value, u'"') && ContainsText(Text, Quoted));
    }
  }

  // A key glued to a letter is not found. Without an 'x' in the key no match can take in the
  // glue, and without a second occurrence none can start after it.
  FWideString KeyAndRest(Key);
  KeyAndRest += Rest;
  if (!bFound && !Key.IsEmpty() && !ContainsUnit(Key, u'x') && !ContainsUnit(Key, u'X') &&
      SearchTextNoCase(KeyAndRest.Text() + 1, Key.Text()) == nullptr) {
    FWideString Glued(Text);
    Glued += u"x";
    Glued += KeyAndRest;
    FWideString Found;
    FUZZ_CHECK(!ParseValue(Glued.Text(), Key.Text(), Found, bStopAtSeparators));
  }

  // A key that is not in the text, appended after a blank outside quotes, is found there. A key
  // with a blank in it could begin inside the text and run on into the appended part.
  if (!bFound && !Key.IsEmpty() && Key[0] != u'"' && !ContainsUnit(Key, u' ') &&
      CountUnit(Text, u'"') % 2 == 0) {
    FWideString Appended(Text);
    Appended += u" ";
    Appended += Key;
    Appended += Rest;
    FWideString Found;
    FUZZ_CHECK(ParseValue(Appended.Text(), Key.Text(), Found, bStopAtSeparators));
    FUZZ_CHECK(Found == ExpectedValue(Rest, bStopAtSeparators));
  }
}

}  // namespace

// Three texts, each ended by a zero byte: the command line, the name or key, and the text that
// follows the key when it is appended; then one byte whose low bit stops values at separators.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FFuzzInput Input(Data, Size);
  const FWideString Text = Input.TakeText();
  const FWideString Name = Input.TakeText();
  const FWideString Rest = Input.TakeText();
  const bool bStopAtSeparators = (Input.TakeByte() & 1) != 0;

  CheckSwitch(Text, Name);
  CheckValue(Text, Name, Rest, bStopAtSeparators);
  return 0;
}
