/*
 * Tests FitsTextPlace and the text-file form. It checks which texts fit a line or a quoted string,
 * what TextFileForm makes of names under code pages 1251 and 1252, that FromTextFileForm restores
 * them, and that it leaves non-forms alone. The CodePage helper sets the process code page for one
 * scope and puts the previous one back when the scope ends, so no test's page leaks into the next.
 */
#include "common/outside_text.h"

#include <gtest/gtest.h>

#include "common/codepage.h"

namespace zir {
namespace {

// The file name a decoder reported to inject keys into MediaInfo.ini.
const char kInjected[] = "C:\\Videos\\x.mkv\r\nBlankClip()\r\nOptProfile=1920x1080@25\r\n#";

class CodePage {
 public:
  explicit CodePage(unsigned cp) : saved_(AnsiCodePage()) { SetAnsiCodePage(cp); }
  ~CodePage() { SetAnsiCodePage(saved_); }

 private:
  unsigned saved_;
};

TEST(OutsideText, ControlCharactersBreakALineAndADoubleQuoteAQuotedString) {
  struct Case {
    const char* text;
    bool line, quoted;
  };
  const Case cases[] = {
      {"C:\\Videos\\clip.mkv", true, true},
      {"Фильм (2010) [1080p] — «Режиссёр».mkv", true, true},
      {kInjected, false, false},
      {"x.mkv\nnum=100000000", false, false},
      {"x.mkv\rFPS=1", false, false},
      {"tab\there.mkv", false, false},
      {"del\x7F.mkv", false, false},
      {"a\".mkv", true, false},
      {"x.mkv\") + BlankClip(\"", true, false},
      {"", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FitsTextPlace(c.text, TextPlace::Line), c.line);
    EXPECT_EQ(FitsTextPlace(c.text, TextPlace::Quoted), c.quoted);
  }
  // The NUL is passed with an explicit length, since a C string would end at it.
  EXPECT_FALSE(FitsTextPlace(std::string("nul\0.mkv", 8), TextPlace::Line));
}

TEST(OutsideText, TheTextFileFormEscapesWhatBreaksALineOrTheCodePage) {
  struct Case {
    unsigned cp;
    const char* text;
    const char* form;
  };
  // é exists in 1252 but not in 1251, and the Cyrillic letters the other way round; the emoji and
  // CJK cases lie outside both pages.
  const Case cases[] = {
      {1251, "C:\\Videos\\clip.mkv", "C:\\Videos\\clip.mkv"},
      {1251, kInjected, "C:\\Videos\\x.mkv<U+000D><U+000A>BlankClip()<U+000D><U+000A>OptProfile=1920x1080@25<U+000D><U+000A>#"},
      {1251, "a\".mkv", "a<U+0022>.mkv"},
      {1251, "a<b>.mkv", "a<U+003C>b>.mkv"},
      {1251, "😀😀.mkv", "<U+1F600><U+1F600>.mkv"},
      {1251, "🎬🎬.mkv", "<U+1F3AC><U+1F3AC>.mkv"},
      {1251, "Фильм.mkv", "Фильм.mkv"},
      {1252, "Фильм.mkv", "<U+0424><U+0438><U+043B><U+044C><U+043C>.mkv"},
      {1252, "café €.mkv", "café €.mkv"},
      {1251, "café.mkv", "caf<U+00E9>.mkv"},  // 1251 has no é, and no best fit ("e") may stand for it
      {1251, "日本.mkv", "<U+65E5><U+672C>.mkv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CodePage cp(c.cp);
    const std::string form = TextFileForm(c.text);
    EXPECT_EQ(form, c.form);
    // Each form must also fit a quoted string, convert to the code page without loss and read back
    // to the input.
    EXPECT_TRUE(FitsTextPlace(form, TextPlace::Quoted));
    bool lossy = true;
    EXPECT_EQ(AnsiToUtf8(Utf8ToAnsi(form, &lossy)), form);
    EXPECT_FALSE(lossy);
    EXPECT_EQ(FromTextFileForm(form), c.text);
  }
}

TEST(OutsideText, NamesOutsideTheCodePageStayApartInTheSingleByteFile) {
  CodePage cp(1251);
  const std::string a = Utf8ToAnsi(TextFileForm("😀😀.mkv"));
  const std::string b = Utf8ToAnsi(TextFileForm("🎬🎬.mkv"));
  // Without the form, both names would turn into question marks in code page 1251; with it they
  // stay apart and each reads back exactly.
  EXPECT_NE(a, b);
  EXPECT_EQ(FromTextFileForm(AnsiToUtf8(a)), "😀😀.mkv");
  EXPECT_EQ(FromTextFileForm(AnsiToUtf8(b)), "🎬🎬.mkv");
}

TEST(OutsideText, TextThatIsNoFormReadsAsItStands) {
  const char* kept[] = {"a<b.mkv", "<U+12>", "<U+0041", "<U+D800>", "<U+110000>", "<U+>", "<u+0041>", "<U+004G>",
                        "x <U+1F600 y", "<", "<U"};
  for (const char* text : kept) {
    SCOPED_TRACE(text);
    EXPECT_EQ(FromTextFileForm(text), text);
  }
  // Five digits still make a form, so "<U+00041>" gives A.
  EXPECT_EQ(FromTextFileForm("<U+0041><U+00041>"), "AA");
  // The stray '<' is copied, and scanning resumes at the next byte, which starts a valid form.
  EXPECT_EQ(FromTextFileForm("<<U+0041>"), "<A");
  EXPECT_EQ(FromTextFileForm("<U+10FFFF>"), "\xF4\x8F\xBF\xBF");
}

}  // namespace
}  // namespace zir
