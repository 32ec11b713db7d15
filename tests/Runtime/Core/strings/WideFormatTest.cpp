/*
 * Checks the wide printf-style engine FormatWide against the C library's narrow snprintf. Each
 * case formats the same arguments both ways and compares the returned length and the text, after
 * widening the narrow format and output unit by unit. A variadic wrapper packs the test arguments
 * into a va_list, as a real caller would. Further tests pin down glibc's pointer and octal
 * conventions, wide %s and %c, cutting output at a capacity while still returning the full length,
 * and -1 for formats the engine refuses.
 */
#include "strings/WideFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {
// A va_list can only be started inside a variadic function, so this wrapper turns plain test
// arguments into the va_list that FormatWide takes; va_end runs after the call and before
// returning.
int32 FormatInto(TCHAR* Buffer, int32 Capacity, const TCHAR* Format, ...) {
  va_list Args;
  va_start(Args, Format);
  const int32 Result = FormatWide(Buffer, Capacity, Format, Args);
  va_end(Args);
  return Result;
}

// Maps each byte to the UTF-16 unit of the same value, which is enough for the ASCII formats and
// outputs used in these tests.
std::u16string Widen(const std::string& Text) {
  return std::u16string(Text.begin(), Text.end());
}

// Formats the same arguments with the C library's narrow printf and with the wide engine.
template <typename... ArgTypes>
void ExpectLikeC(const char* NarrowFormat, ArgTypes... Args) {
  SCOPED_TRACE(NarrowFormat);
  char Narrow[1024];
  const int Expected = std::snprintf(Narrow, sizeof(Narrow), NarrowFormat, Args...);
  // snprintf returns the length it wanted, not what fit, so these checks make sure the reference
  // is neither an error nor cut short before it is compared.
  ASSERT_GE(Expected, 0);
  ASSERT_LT(Expected, static_cast<int>(sizeof(Narrow)));

  TCHAR Wide[1024];
  const std::u16string WideFormat = Widen(NarrowFormat);
  EXPECT_EQ(FormatInto(Wide, 1024, WideFormat.c_str(), Args...), Expected);
  EXPECT_EQ(std::u16string(Wide), Widen(Narrow));
}

template <typename T>
struct FRow {
  const char* Format;
  T Value;
};
}  // namespace

TEST(WideFormatTest, IntegersMatchC) {
  // The h and hh rows pass values too wide for short and char, so the engine must narrow them as C
  // does; for example, "%hhu" of 511 keeps the low 8 bits and prints 255.
  const FRow<int> IntRows[] = {
      {"%d", 0},      {"%d", -42},    {"%i", INT_MIN}, {"%+d", 7},    {"% d", 7},
      {"%+ d", 7},    {"%5d|", -3},   {"%-5d|", -3},   {"%05d", -3},  {"%-05d|", 3},
      {"%.3d", 7},    {"%08.3d", -7}, {"%.0d", 0},     {"%5.0d|", 0}, {"%u", -1},
      {"%x", 255},    {"%X", 0xBEEF}, {"%#x", 255},    {"%#X", 0},    {"%#08x", 255},
      {"%o", 8},      {"%#o", 8},     {"%#o", 0},      {"%#.3o", 8},  {"%hhd", 200},
      {"%hhu", 511},  {"%hd", 70000}, {"%hx", -1},     {"%c", 'A'},   {"%3c|", 'x'},
      {"%-3c|", 'x'}, {"%%%d%%", 5},  {"a%db", 1},
  };
  for (const FRow<int>& Row : IntRows) {
    ExpectLikeC(Row.Format, Row.Value);
  }
  const FRow<long long> WideRows[] = {
      {"%lld", LLONG_MIN}, {"%lld", LLONG_MAX}, {"%llx", -1LL}, {"%ld", -1234567890123LL},
      {"%lu", -1LL},       {"%#llo", 511},      {"%jd", -5},    {"%zd", -5},
      {"%td", -5},
  };
  for (const FRow<long long>& Row : WideRows) {
    ExpectLikeC(Row.Format, Row.Value);
  }
  ExpectLikeC("%zu %zx", static_cast<size_t>(SIZE_MAX), static_cast<size_t>(48879));
  ExpectLikeC("%ju", UINTMAX_MAX);
}

TEST(WideFormatTest, StarWidthAndPrecisionMatchC) {
  ExpectLikeC("%*d|", 6, 42);
  ExpectLikeC("%*d|", -6, 42);
  ExpectLikeC("%.*d", 4, 42);
  // A negative * precision counts as no precision at all, so "%.*d" with -4 prints plain "42"; a
  // negative * width instead means left-justify with width 6.
  ExpectLikeC("%.*d", -4, 42);
  ExpectLikeC("%*.*f|", 10, 2, 3.14159);
  ExpectLikeC("%-*.*e|", 14, 3, -0.000123);
}

TEST(WideFormatTest, FloatsMatchC) {
  const FRow<double> Rows[] = {
      {"%f", 3.14159},  {"%.2f", 2.675},   {"%10.3f|", -1.5}, {"%-10.1f|", 1.25}, {"%010.2f", -1.5},
      {"%+f", 1.0},     {"% f", 1.0},      {"%.0f", 2.5},     {"%#.0f", 2.0},     {"%e", 12345.678},
      {"%E", 1e-300},   {"%g", 0.0001},    {"%g", 1e20},      {"%G", 1e-20},      {"%#g", 1.0},
      {"%F", 1e300},    {"%f", 1e300},     {"%a", 1.0},       {"%f", DBL_MAX},    {"%f", -0.0},
      {"%f", HUGE_VAL}, {"%E", -HUGE_VAL}, {"%f", NAN},       {"%lf", 0.5},
  };
  for (const FRow<double>& Row : Rows) {
    ExpectLikeC(Row.Format, Row.Value);
  }
  ExpectLikeC("%Lf %Le", 1.5L, 2.5L);
  // Wider than the engine's narrow stack buffer.
  ExpectLikeC("%.600f", 1.0 / 3.0);
}

// Two conventions where C libraries differ, kept the same on every system as glibc has them: the
// Windows C runtime prints no digit for "%#.0o" of 0, and pointers as 16 digits without "0x".
TEST(WideFormatTest, ConventionsOfGlibc) {
  int Local = 0;
  char Digits[32];
  std::snprintf(Digits, sizeof(Digits), "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&Local)));
  const std::u16string Hex = Widen(Digits);
  struct FCase {
    const TCHAR* Format;
    const void* Pointer;
    std::u16string Expected;
  };
  // Padding is derived from the expected text: a 14-unit hex string in a width of 20 gets 6
  // spaces. For a null pointer, "(nil)" has 5 units, so "%8p" adds 3 spaces.
  const FCase Cases[] = {
      {u"%p", &Local, Hex},
      {u"%20p|", &Local, std::u16string(20 - Hex.size(), u' ') + Hex + u"|"},
      {u"%-20p|", &Local, Hex + std::u16string(20 - Hex.size(), u' ') + u"|"},
      {u"%p", nullptr, u"(nil)"},
      {u"%8p|", nullptr, u"   (nil)|"},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    TCHAR Buffer[64];
    EXPECT_EQ(FormatInto(Buffer, 64, C.Format, C.Pointer), static_cast<int32>(C.Expected.size()));
    EXPECT_EQ(std::u16string(Buffer), C.Expected);
  }
  TCHAR Buffer[8];
  // With the # flag, a zero value at precision 0 still prints a single "0", so the result is 1.
  EXPECT_EQ(FormatInto(Buffer, 8, u"%#.0o", 0), 1);
  EXPECT_EQ(std::u16string(Buffer), u"0");
}

// Unlike C, %s here reads TCHAR text, as %ls does. Surrogate pairs pass through unchanged, and a
// null pointer prints "(null)".
TEST(WideFormatTest, WideTextConversions) {
  struct FCase {
    const TCHAR* Format;
    const TCHAR* Text;
    const TCHAR* Expected;
  };
  const FCase Cases[] = {
      {u"[%s]", u"Gr\u00fc\u00dfe \xD83D\xDE00", u"[Gr\u00fc\u00dfe \xD83D\xDE00]"},
      {u"[%ls]", u"abc", u"[abc]"},
      {u"[%6s]", u"abc", u"[   abc]"},
      {u"[%-6s]", u"abc", u"[abc   ]"},
      {u"[%.2s]", u"abc", u"[ab]"},
      {u"[%8.2s]", u"abc", u"[      ab]"},
      {u"[%s]", nullptr, u"[(null)]"},
      {u"[%s]", u"", u"[]"},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    TCHAR Buffer[64];
    const int32 Result = FormatInto(Buffer, 64, C.Format, C.Text);
    EXPECT_EQ(std::u16string(Buffer), std::u16string(C.Expected));
    EXPECT_EQ(Result, static_cast<int32>(std::u16string(C.Expected).size()));
  }

  // A precision bounds the read: the text needs no zero.
  const TCHAR Unterminated[3] = {u'x', u'y', u'z'};
  TCHAR Buffer[8];
  EXPECT_EQ(FormatInto(Buffer, 8, u"%.3s", Unterminated), 3);
  EXPECT_EQ(std::u16string(Buffer), u"xyz");

  // %c and %lc each write the int they receive as one UTF-16 unit, even a lone high surrogate, so
  // 2 units come out.
  EXPECT_EQ(FormatInto(Buffer, 8, u"%c%lc", 0x20AC, 0xD83D), 2);
  EXPECT_EQ(std::u16string(Buffer), u"\u20AC\xD83D");
}

// The result is always the full length 11. With capacity 11 the engine writes 10 units and then
// the zero. With capacity 1 it writes only the zero. Buffer[Capacity] still holding '#' shows
// nothing was written past the capacity.
TEST(WideFormatTest, CutOutputReportsFullLength) {
  struct FCase {
    int32 Capacity;
    std::u16string Written;
  };
  const FCase Cases[] = {{16, u"value=12345"}, {12, u"value=12345"}, {11, u"value=1234"}, {1, u""}};
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "capacity " << C.Capacity);
    TCHAR Buffer[20];
    std::fill(Buffer, Buffer + 20, u'#');
    EXPECT_EQ(FormatInto(Buffer, C.Capacity, u"value=%d", 12345), 11);
    EXPECT_EQ(std::u16string(Buffer), C.Written);
    EXPECT_EQ(Buffer[C.Capacity], u'#');
  }
  // A null buffer with capacity 0 only measures: "abc-10" is 6 units.
  EXPECT_EQ(FormatInto(nullptr, 0, u"%s-%d", u"abc", 10), 6);
}

// Each format here is refused with -1: a lone or unknown conversion, %n, length modifiers that do
// not fit their conversion, and widths or precisions beyond int32. Target stays 0, which shows %n
// never wrote through the pointer.
TEST(WideFormatTest, InvalidFormatsGiveMinusOne) {
  const TCHAR* Formats[] = {
      u"%",
      u"abc%",
      u"%k",
      u"%n",
      u"%hs",
      u"%Ld",
      u"%hf",
      u"%lp",
      u"%zc",
      u"%99999999999d",
      u"%.99999999999f",
  };
  for (const TCHAR* const& Format : Formats) {
    SCOPED_TRACE(testing::Message() << "row " << (&Format - Formats));
    TCHAR Buffer[16];
    int Target = 0;
    EXPECT_EQ(FormatInto(Buffer, 16, Format, &Target), -1);
    EXPECT_EQ(Target, 0);
  }
  EXPECT_EQ(FormatInto(nullptr, 0, nullptr), -1);
  // A null buffer is accepted only with capacity 0.
  EXPECT_EQ(FormatInto(nullptr, 4, u"x"), -1);
  // An output longer than the largest int32 cannot be reported.
  EXPECT_EQ(FormatInto(nullptr, 0, u"%2147483647d%2147483647d", 1, 2), -1);
}
