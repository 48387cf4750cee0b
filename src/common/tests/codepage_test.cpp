/*
 * Checks the code page conversions on fixed texts: a Cyrillic round trip through code page 1251, a
 * question mark plus the lossy flag for characters a page lacks, and UTF-16 conversion of broken
 * input.
 */
#include "common/codepage.h"

#include <gtest/gtest.h>

namespace zir {
namespace {

TEST(Codepage, Cp1251RoundTrip) {
  std::string ru = "Ожидание появления ffdshow video Ёё";
  bool lossy = true;
  std::string ansi = Utf8ToAnsi(ru, 1251, &lossy);
  EXPECT_FALSE(lossy);
  // Each Cyrillic letter here is one UTF-16 unit, so the unit count equals the byte count in a
  // single-byte page.
  EXPECT_EQ(ansi.size(), Utf8ToUtf16(ru).size());  // one byte per letter
  EXPECT_EQ(static_cast<unsigned char>(ansi[0]), 0xCE);  // О
  EXPECT_EQ(AnsiToUtf8(ansi, 1251), ru);
}

TEST(Codepage, UnmappableBecomesQuestionMark) {
  bool lossy = false;
  EXPECT_EQ(Utf8ToAnsi("a€日", 1251, &lossy), "a\x88?");
  EXPECT_TRUE(lossy);
  EXPECT_EQ(Utf8ToAnsi("Т", 1252, &lossy), "?");
}

TEST(Codepage, Utf16AndBrokenInput) {
  EXPECT_EQ(Utf8ToUtf16("Т"), std::u16string(1, char16_t(0x0422)));
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("x😀y")), "x😀y");
  EXPECT_EQ(Utf8ToUtf16("\xC3"), std::u16string(1, char16_t(0xFFFD)));   // truncated sequence
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_FALSE(IsValidUtf8("\xFF"));
  EXPECT_TRUE(IsValidUtf8("Привет"));
  EXPECT_EQ(RepairedUtf8("Пр\xFFи"), "Пр\xEF\xBF\xBDи");
  EXPECT_EQ(RepairedUtf8("Привет"), "Привет");
}

}  // namespace
}  // namespace zir
