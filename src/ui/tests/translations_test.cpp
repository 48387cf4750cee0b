// The shipped language files against the program: every Russian text in the sources must have an English
// translation, so that nothing appears in Russian after the user chose English.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "common/codepage.h"
#include "common/text.h"
#include "platform/memory_filesystem.h"
#include "ui/language.h"
#include "ui/tests/source_texts.h"

#ifndef ZIR_SOURCE_DIR
#error "ZIR_SOURCE_DIR must name the source tree"
#endif

namespace zir {
namespace {

namespace fsys = std::filesystem;

// Binary mode keeps CR bytes and code-page bytes unchanged, which the line-end and UTF-8 checks
// rely on. A path that cannot be opened yields an empty string.
std::string ReadWhole(const fsys::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// ZIR_SOURCE_DIR comes from the build, and the #error above stops the build without it; every file
// the tests read is found relative to this root.
const fsys::path kRoot = fsys::path(ZIR_SOURCE_DIR);
const fsys::path kLanguageDir = kRoot / "data" / "Language";

// The program's Russian texts: literals of src/**/*.cpp|h outside tests folders, and the captions of the
// shipped menu and method declarations.
std::vector<SourceText> ProgramTexts() {
  std::vector<SourceText> out;
  std::vector<fsys::path> files;
  for (const auto& e : fsys::recursive_directory_iterator(kRoot / "src")) {
    if (!e.is_regular_file()) continue;
    fsys::path rel = fsys::relative(e.path(), kRoot);
    std::string ext = rel.extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    bool inTests = false;
    // A path is left out when any of its components is exactly "tests", so the Russian expectation
    // strings of test sources do not count as program texts.
    for (const auto& part : rel) inTests = inTests || part == "tests";
    if (!inTests) files.push_back(rel);
  }
  // Directory iteration order is unspecified, so sorting keeps reported failures in the same order
  // on every machine.
  std::sort(files.begin(), files.end());
  for (const fsys::path& rel : files) {
    std::vector<SourceText> texts = CyrillicLiterals(ReadWhole(kRoot / rel), rel.generic_string());
    out.insert(out.end(), texts.begin(), texts.end());
  }
  // Captions shipped as data: the menu configuration file and the method declarations.
  std::vector<fsys::path> data;
  if (fsys::is_directory(kRoot / "data")) {
    for (const auto& e : fsys::recursive_directory_iterator(kRoot / "data")) {
      if (!e.is_regular_file()) continue;
      fsys::path rel = fsys::relative(e.path(), kRoot);
      std::string parent = rel.parent_path().filename().string();
      // Data files are chosen by the .config extension or by an immediate parent folder named
      // ProfileCfg or ProfileCfgAll.
      if (rel.extension() == ".config" || parent == "ProfileCfg" || parent == "ProfileCfgAll") data.push_back(rel);
    }
  }
  std::sort(data.begin(), data.end());
  for (const fsys::path& rel : data) {
    std::vector<SourceText> texts = CyrillicCaptions(ReadWhole(kRoot / rel), rel.generic_string());
    out.insert(out.end(), texts.begin(), texts.end());
  }
  return out;
}

// The shipped language, loaded through the program's own reader.
class ShippedLanguage : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixes the ANSI code page at 1251 before any language file is loaded.
    SetAnsiCodePage(1251);
    ASSERT_TRUE(fsys::is_directory(kLanguageDir)) << kLanguageDir;
    // Each real language file is copied into the in-memory file system under the Windows-style
    // folder lang was built with, so the program's own reader runs as it does in use.
    for (const auto& e : fsys::directory_iterator(kLanguageDir))
      if (e.is_regular_file()) fs.AddFile("C:\\ZIR\\Language\\" + e.path().filename().string(), ReadWhole(e.path()));
  }
  MemoryFileSystem fs;
  // lang is built before SetUp adds any file, so only reads done later, by Load or ListFiles, see
  // them.
  Language lang{fs, "C:\\ZIR\\Language"};
};

TEST_F(ShippedLanguage, EveryRussianTextOfTheProgramHasAnEnglishTranslation) {
  ASSERT_TRUE(lang.Load("English"));
  std::vector<SourceText> texts = ProgramTexts();
  ASSERT_FALSE(texts.empty()) << "no Russian texts found under " << (kRoot / "src");
  std::set<std::string> reported;
  std::ostringstream missing, unusable;
  for (const SourceText& t : texts) {
    // A text is skipped if it is translated or already reported. The set holds only reported
    // texts, so an untranslated text used in many files is listed once, at its first place.
    if (lang.Translates(t.text) || !reported.insert(t.text).second) continue;
    bool tooLong = false;
    // A multi-line text is judged line by line: if any trimmed line is over kLanguageTextLimit
    // bytes, the text goes to the unusable list instead of the missing one.
    for (const std::string& line : SplitLines(t.text)) tooLong = tooLong || Trim(line).size() > kLanguageTextLimit;
    if (tooLong)
      unusable << "  " << t.file << ":" << t.line << ": longer than " << kLanguageTextLimit
               << " bytes, split it: " << t.text << "\n";
    else
      missing << "  " << t.file << ":" << t.line << ": " << t.text << "\n";
  }
  // Both lists are filled completely before the checks, so one run reports every gap rather than
  // stopping at the first.
  EXPECT_TRUE(missing.str().empty()) << "Texts without a line in data/Language/English:\n" << missing.str();
  EXPECT_TRUE(unusable.str().empty()) << "Texts that cannot be translated:\n" << unusable.str();
}

TEST_F(ShippedLanguage, FilesAreListedWithTheirNames) {
  std::vector<LanguageChoice> list = lang.ListFiles();
  std::vector<std::string> names;
  for (const LanguageChoice& c : list) names.push_back(c.fileName + "=" + c.displayName);
  // Entries are compared as fileName=displayName, so both the file and the name shown for it must
  // match.
  EXPECT_NE(std::find(names.begin(), names.end(), "English=English"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Russian=Русский"), names.end());
}

TEST_F(ShippedLanguage, EnglishIsCleanText) {
  std::string bytes = ReadWhole(kLanguageDir / "English");
  EXPECT_TRUE(IsValidUtf8(bytes));
  // The header is the text before the first CR; with no CR, find returns npos and the whole file
  // is taken as the header.
  EXPECT_TRUE(IsLanguageHeader(bytes.substr(0, bytes.find('\r'))));
  // Windows line ends throughout: a lone LF would leave a CR at the end of a translation elsewhere.
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
    }
  }

  std::set<std::string> seen;
  std::ostringstream dup, russianLeft;
  for (const LanguageEntry& e : ParseLanguageText(bytes)) {
    // seen keeps every source text, so the second and later copies of a source are listed.
    if (!seen.insert(e.source).second) dup << "  " << e.source << "\n";
    // A translation that still contains Cyrillic was left untranslated.
    if (HasCyrillic(e.translation)) russianLeft << "  " << e.source << "\n";
    EXPECT_LE(e.source.size(), kLanguageTextLimit);
  }
  EXPECT_TRUE(dup.str().empty()) << "Listed twice (only the first counts):\n" << dup.str();
  EXPECT_TRUE(russianLeft.str().empty()) << "Translations still in Russian:\n" << russianLeft.str();
}

TEST(SourceTexts, LiteralsAsTheCompilerSeesThem) {
  const std::string src =
      "// \"Комментарий\" is not a text\n"
      "/* \"и это\" тоже */ auto a = \"Выход\";\n"
      "auto b = \"Длинное \" /* between */ \"сообщение\"\n"
      "         \" целиком\";\n"
      "auto c = \"Ошибка: \\\"%s\\\"\\r\\n\";\n"
      "char q = '\"'; auto d = \"Пауза\";\n"
      "auto e = u8\"Вкл.\"; auto f = R\"x(Сырой \"текст\")x\";\n"
      "auto g = \"plain\"; int n = 1'000;\n"
      "auto h = \"Не для показа\";  // NOTRANSLATE: matched in the decoder's dump\n"
      "auto i = \"\\u0416\";\n";
  std::vector<SourceText> t = CyrillicLiterals(src, "x.cpp");
  std::vector<std::string> texts;
  for (const SourceText& s : t) texts.push_back(s.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Выход", "Длинное сообщение целиком", "Ошибка: \"%s\"\r\n", "Пауза",
                                             "Вкл.", "Сырой \"текст\"", "Ж"}));
  ASSERT_EQ(t.size(), 7u);
  EXPECT_EQ(t[0].line, 2);
  EXPECT_EQ(t[1].line, 3);
  EXPECT_EQ(t[3].line, 6);
}

TEST(SourceTexts, CaptionsOfDeclarationLines) {
  SetAnsiCodePage(1251);
  // The fixture is converted to 1251 bytes, so this runs the non-UTF-8 path of CyrillicCaptions.
  std::string bytes = Utf8ToAnsi(
      "ExAlgo#1;Алгоритм // подсказка\r\n"
      "-11;11. Быстрый;default\r\n"
      "---\r\n"
      "Exit;Exit\r\n"
      "// Комментарий;строка\r\n");
  std::vector<SourceText> t = CyrillicCaptions(bytes, "ZIRMgr.config");
  // The hint after "//" is shown translated too; a comment line is no declaration.
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].text, "Алгоритм");
  EXPECT_EQ(t[1].text, "подсказка");
  EXPECT_EQ(t[2].text, "11. Быстрый");
  // Line numbers count every line from 1, so the second line reports 2.
  EXPECT_EQ(t[2].line, 2);
}

}  // namespace
}  // namespace zir
