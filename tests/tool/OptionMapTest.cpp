#include "OptionMap.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "ToolTestSupport.h"

namespace {
using FPair = std::pair<const char16_t*, const char16_t*>;
}  // namespace

TEST(OptionMapTest, PairsArguments) {
  struct FCase {
    std::initializer_list<const char16_t*> Arguments;
    // Every stored pair, key text as stored, in any order.
    std::initializer_list<FPair> Expected;
  };
  const FCase Cases[] = {
      {{}, {}},
      {{u"-input", u"a.bin", u"-output", u"b.bin"},
       {{u"-input", u"a.bin"}, {u"-output", u"b.bin"}}},
      // A dash starts a name of its own, so a value can never begin with one.
      {{u"-output", u"-key", u"K"}, {{u"-output", u""}, {u"-key", u"K"}}},
      {{u"-input", u"-1"}, {{u"-input", u""}, {u"-1", u""}}},
      {{u"-encrypt"}, {{u"-encrypt", u""}}},
      // Names need no dash.
      {{u"x", u"y"}, {{u"x", u"y"}}},
      {{u"x", u"y", u"z"}, {{u"x", u"y"}, {u"z", u""}}},
      // An empty argument is a value, or a name of its own.
      {{u"-input", u"", u"-output", u"o"}, {{u"-input", u""}, {u"-output", u"o"}}},
      {{u"-user", u""}, {{u"-user", u""}}},
      {{u"", u"v", u""}, {{u"", u""}}},
      // The later pair wins, key text included, whatever the ASCII case.
      {{u"-input", u"a", u"-input", u"b"}, {{u"-input", u"b"}}},
      {{u"-Input", u"a", u"-INPUT", u"b"}, {{u"-INPUT", u"b"}}},
      {{u"-mode", u"title", u"-MODE"}, {{u"-MODE", u""}}},
      // A lone dash is a value for -keyfile only (standard input), never a longer dashed text.
      {{u"-KEYFILE", u"-", u"-input", u"i"}, {{u"-KEYFILE", u"-"}, {u"-input", u"i"}}},
      {{u"-keyfile", u"-x"}, {{u"-keyfile", u""}, {u"-x", u""}}},
      {{u"-key", u"-"}, {{u"-key", u""}, {u"-", u""}}},
      // Only A-Z and a-z fold: these are two names.
      {{u"-\u00C4", u"1", u"-\u00E4", u"2"}, {{u"-\u00C4", u"1"}, {u"-\u00E4", u"2"}}},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    const FOptionMap Options = BuildOptionMap(MakeArguments(C.Arguments));
    ASSERT_EQ(Options.Num(), static_cast<int32>(C.Expected.size()));
    for (const FPair& Pair : C.Expected) {
      const int32 Slot = Options.FindSlot(FWideString(Pair.first));
      ASSERT_NE(Slot, -1);
      EXPECT_EQ(Options.GetSlots()[Slot].Key, FWideString(Pair.first));
      EXPECT_EQ(Options.GetSlots()[Slot].Value, FWideString(Pair.second));
    }
  }
}
