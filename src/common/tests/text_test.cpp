/*
 * Checks the text helpers against fixed inputs: the lenient and strict number parsers, decimal
 * writing and half-even rounding, case-insensitive comparison, line splitting and replace-all.
 */
#include "common/text.h"

#include <gtest/gtest.h>

namespace zir {
namespace {

TEST(LenientNumbers, IntegersTakeLeadingDigits) {
  // "- 5" gives 0 because no digit follows the sign. The 23-digit value overflows, which gives 0
  // rather than a clamp. "1.9" stops at the point.
  struct Case { const char* text; int64_t want; } cases[] = {
      {"12", 12}, {" 12abc", 12}, {"-7", -7}, {"+3", 3}, {"abc", 0}, {"", 0}, {"- 5", 0},
      {"99999999999999999999999", 0}, {"1.9", 1}};
  for (auto& c : cases) EXPECT_EQ(ParseIntLenient(c.text), c.want) << c.text;
}

TEST(LenientNumbers, DecimalsAcceptPointOrComma) {
  // "1e999999" gives 1 because an exponent of five or more digits is not taken. ".5" and "5."
  // count because digits stand on one side of the separator.
  struct Case { const char* text; double want; } cases[] = {
      {"23.976", 23.976}, {"0,95", 0.95}, {"2.5x", 2.5}, {"", 0}, {"x1", 0}, {".5", 0.5}, {"5.", 5},
      {"1e3", 1000}, {"1e999999", 1}, {"-0.5", -0.5}};
  for (auto& c : cases) EXPECT_DOUBLE_EQ(ParseDecimalLenient(c.text), c.want) << c.text;
}

TEST(LenientNumbers, StrictFormsRejectTrailingGarbage) {
  int64_t i = 0;
  double d = 0;
  // The blanks on both sides are skipped, so only the 'x' in the next case fails.
  EXPECT_TRUE(TryParseInt(" 42 ", i));
  EXPECT_EQ(i, 42);
  EXPECT_FALSE(TryParseInt("42x", i));
  EXPECT_FALSE(TryParseInt("", i));
  EXPECT_TRUE(TryParseDecimal("29.97", d));
  EXPECT_FALSE(TryParseDecimal("29.97fps", d));
}

TEST(DecimalWriting, PointAndNoTrailingZeros) {
  EXPECT_EQ(FormatDecimal(23.976), "23.976");
  EXPECT_EQ(FormatDecimal(25.0), "25");
  EXPECT_EQ(FormatDecimal(0.5), "0.5");
  EXPECT_EQ(FormatDecimal(-0.0), "0");
  EXPECT_EQ(FormatDecimal(59.94005994, 3), "59.94");
  // 1.0005 * 1000 is stored just under 1000.5. Printing it to 12 significant digits restores
  // 1000.5, the tie goes to the even 1000, and dividing by 1000 gives "1".
  EXPECT_EQ(FormatDecimal(1.0005, 3), "1");      // half to even at the last digit
  EXPECT_EQ(FormatDecimal(1.0015, 3), "1.002");
  EXPECT_EQ(FormatDecimal(1.0 / 0.0), "0");
}

TEST(Rounding, HalvesGoToEven) {
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);
  EXPECT_EQ(RoundHalfEven(-2.5), -2);
  EXPECT_EQ(RoundHalfEven(2.4999), 2);
  // 1e300 lies past the 9.2e18 limit, so it clamps instead of converting.
  EXPECT_EQ(RoundHalfEven(1e300), INT64_MAX);
}

TEST(TextHelpers, CaseInsensitiveForCyrillicToo) {
  EXPECT_TRUE(EqualsNoCase("/COPYPROFILESANDEXIT", "/CopyProfilesAndExit"));
  // The non-ASCII bytes send this comparison through the UTF-16 lowering path.
  EXPECT_TRUE(EqualsNoCase("ПЛЕЕР.exe", "плеер.EXE"));
  EXPECT_FALSE(EqualsNoCase("mpc.exe", "mpc.ex"));
}

TEST(TextHelpers, SplitLinesHandlesAllBreaks) {
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd\r\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n\r\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(SplitLines("").empty());
}

TEST(Text, ReplaceAllReplacesEachOccurrenceOnce) {
  struct Case { const char* in; const char* from; const char* to; const char* out; };
  // The second and third cases show that inserted text is not searched again and that matches do
  // not overlap.
  const Case cases[] = {
      {"1:1", ":", "/", "1/1"},   {"aaa", "a", "aa", "aaaaaa"}, {"aaaa", "aa", "b", "bb"},
      {"", "x", "y", ""},         {"abc", "", "z", "abc"},      {"a\r\nb\r\n", "\r\n", " ", "a b "},
      {"abc", "abc", "", ""},     {"xabcx", "abc", "", "xx"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceAll(c.in, c.from, c.to), c.out) << c.in;
}

}  // namespace
}  // namespace zir
