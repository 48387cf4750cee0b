#include "ui/language.h"

#include <gtest/gtest.h>

#include "app/log.h"
#include "app/settings.h"
#include "common/codepage.h"
#include "common/ini_file.h"
#include "platform/clock.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

const char kDir[] = "C:\\ZIR\\Language";

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override { SetAnsiCodePage(1251); }
  void AddLanguage(const std::string& name, const std::string& bytes) { fs.AddFile(std::string(kDir) + "\\" + name, bytes); }
  Language LoadedWith(const std::string& bytes) {
    AddLanguage("Test", bytes);
    Language lang(fs, kDir);
    EXPECT_TRUE(lang.Load("Test"));
    return lang;
  }
  MemoryFileSystem fs;
};

TEST_F(LanguageTest, TranslatesByTheFileTable) {
  Language lang = LoadedWith(
      "[LNG]\r\n"
      "Выход=Exit\r\n"
      "Отмена=//empty string\r\n"
      "просто строка без знака\r\n"
      "А=Б=В\r\n"
      "  Пауза  = Pause \r\n"
      "Выход=Quit\r\n"
      "Пусто=\r\n");
  struct Case { const char* in; const char* out; } cases[] = {
      {"Выход", "Exit"},                      // the first of two entries wins
      {"Отмена", " "},                        // the marker stands for one blank
      {"просто строка без знака", "просто строка без знака"},  // no "=": not an entry
      {"А", "Б=В"},                           // split at the first "="
      {"Пауза", " Pause "},                   // source trimmed, translation taken as it stands
      {"Пусто", ""},
      {"Неизвестно", "Неизвестно"},
      {"", ""},
      {"выход", "выход"},                     // byte-exact comparison
  };
  for (const Case& c : cases) EXPECT_EQ(lang.Tr(c.in), c.out) << c.in;
}

TEST_F(LanguageTest, MissingOrDeletedFileLeavesRussian) {
  AddLanguage("English", "[LNG]\r\nВыход=Exit\r\n");
  Language lang(fs, kDir);
  ASSERT_TRUE(lang.Load("English"));
  EXPECT_EQ(lang.Tr("Выход"), "Exit");
  fs.DeleteFile(std::string(kDir) + "\\English");
  EXPECT_FALSE(lang.Load("English"));
  EXPECT_EQ(lang.Tr("Выход"), "Выход");
  EXPECT_EQ(lang.FileName(), "English");
  EXPECT_FALSE(lang.Load("Russian"));  // no file: nothing to translate
  EXPECT_EQ(lang.Tr("Выход"), "Выход");
}

TEST_F(LanguageTest, LoadReplacesTheWholeTable) {
  AddLanguage("A", "Один=One\r\nДва=Two\r\n");
  AddLanguage("B", "Один=Uno\r\n");
  Language lang(fs, kDir);
  lang.Load("A");
  lang.Load("B");
  EXPECT_EQ(lang.Tr("Один"), "Uno");
  EXPECT_EQ(lang.Tr("Два"), "Два");
  EXPECT_EQ(lang.EntryCount(), 1u);
}

TEST_F(LanguageTest, TextsAreKeptTo255Bytes) {
  std::string longRussian;
  while (longRussian.size() < 300) longRussian += "Длинный текст ";
  std::string longEnglish(300, 'e');
  Language lang = LoadedWith(longRussian + "=x\r\nКоротко=" + longEnglish + "\r\nЮ=" + std::string(254, 'a') + "Ж\r\n");
  EXPECT_EQ(lang.Tr(longRussian), longRussian);  // the cut source matches no text of the program
  EXPECT_EQ(lang.Tr("Коротко"), std::string(255, 'e'));
  // A cut never splits a character: 254 + 2 bytes would pass the limit, so the letter goes.
  EXPECT_EQ(lang.Tr("Ю"), std::string(254, 'a'));
  EXPECT_EQ(CutUtf8("абв", 5), "аб");
  EXPECT_EQ(CutUtf8("абв", 6), "абв");
}

TEST_F(LanguageTest, TextsWithBlanksOrSeveralLinesStillTranslate) {
  Language lang = LoadedWith(
      "Ошибка скрипта=Script error\r\n"
      "оформление окна=window layout\r\n"
      "Переменная частота кадров=Variable frame rate\r\n"
      "Включен режим аварийного удвоения=Emergency doubling is on\r\n");
  EXPECT_EQ(lang.Tr("оформление окна "), "window layout ");
  EXPECT_EQ(lang.Tr("\r\nОшибка скрипта\r\n"), "\r\nScript error\r\n");
  EXPECT_EQ(lang.Tr("Переменная частота кадров\nВключен режим аварийного удвоения"),
            "Variable frame rate\nEmergency doubling is on");
  EXPECT_EQ(lang.Tr("Ошибка скрипта\r\nчто-то ещё"), "Script error\r\nчто-то ещё");
  EXPECT_TRUE(lang.Translates("Ошибка скрипта\r\n\r\nоформление окна"));
  EXPECT_FALSE(lang.Translates("Ошибка скрипта\r\nчто-то ещё"));
  EXPECT_EQ(lang.Tr("   "), "   ");
  // A source text cannot start with "=", so a log text decorated with "=====" is looked up without it.
  EXPECT_EQ(lang.Tr("===== Ошибка скрипта"), "===== Script error");
  EXPECT_EQ(lang.Tr("=====\r\nОшибка скрипта\r\n"), "=====\r\nScript error\r\n");
}

TEST_F(LanguageTest, ReadsTheEncodingsTranslatorsSave) {
  // A source text with "ё" typed in code page 1251, a translation in the ANSI code page, a UTF-8
  // byte-order mark before a first line that is already an entry.
  std::string bytes = "\xEF\xBB\xBF" "Выход=Exit\r\n" "Вс" + Utf8ToAnsi("ё") + "=All\r\n" + "Пауза=" +
                      Utf8ToAnsi("Пауза!") + "\r\n";
  Language lang = LoadedWith(bytes);
  EXPECT_EQ(lang.Tr("Выход"), "Exit");
  EXPECT_EQ(lang.Tr("Всё"), "All");
  EXPECT_EQ(lang.Tr("Пауза"), "Пауза!");

  // A file saved as UTF-16 by Notepad.
  std::u16string text = u"[LNG]\r\nВыход=Sortie\r\n";
  std::string utf16 = "\xFF\xFE";
  for (char16_t u : text) {
    utf16 += static_cast<char>(u & 0xFF);
    utf16 += static_cast<char>(u >> 8);
  }
  AddLanguage("French", utf16);
  Language fr(fs, kDir);
  ASSERT_TRUE(fr.Load("French"));
  EXPECT_EQ(fr.Tr("Выход"), "Sortie");
  std::vector<LanguageChoice> list = fr.ListFiles();  // "Test" has no header line
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].fileName, "French");
}

TEST(LanguageHeader, FirstLineRule) {
  EXPECT_TRUE(IsLanguageHeader("[LNG]"));
  EXPECT_TRUE(IsLanguageHeader("\xEF\xBB\xBF[LNG]"));
  EXPECT_TRUE(IsLanguageHeader("junk [LNG]  "));
  EXPECT_FALSE(IsLanguageHeader("[LNG] x"));
  EXPECT_FALSE(IsLanguageHeader("LNG"));
  EXPECT_FALSE(IsLanguageHeader("[lng]"));
  EXPECT_FALSE(IsLanguageHeader(""));
}

TEST_F(LanguageTest, ListsLanguageFilesWithTheirNames) {
  AddLanguage("English", "[LNG]\r\nLanguage=English\r\nВыход=Exit\r\n");
  AddLanguage("Deutsch", "\xEF\xBB\xBF[LNG]\r\nВыход=Beenden\r\n");   // no display name: the file name
  AddLanguage("Russian", "Language=Русский\r\n");                        // counts without a header
  AddLanguage("readme.txt", "Language files\r\nLanguage=nothing\r\n");   // not a language file
  fs.AddDir(std::string(kDir) + "\\old");
  Language lang(fs, kDir);
  std::vector<LanguageChoice> list = lang.ListFiles();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].fileName, "Deutsch");
  EXPECT_EQ(list[0].displayName, "Deutsch");
  EXPECT_EQ(list[1].displayName, "English");
  EXPECT_EQ(list[2].displayName, "Русский");
  EXPECT_EQ(lang.EntryCount(), 0u);  // listing does not touch the table
}

TEST_F(LanguageTest, MenuEntriesLoadTheLanguageInForce) {
  AddLanguage("English", "[LNG]\r\nLanguage=English\r\n(Язык)=(Language)\r\nВыход=Exit\r\n");
  AddLanguage("Russian", "[LNG]\r\nLanguage=Русский\r\n");
  fs.AddFile("C:\\S\\settings.ini", "[main]\r\nLNGFile=english\r\n");
  IniFile settings(fs, "C:\\S\\settings.ini");
  Language lang(fs, kDir);
  LanguageMenu menu = lang.MenuEntries(settings);
  EXPECT_EQ(menu.key, "LNGFile");
  EXPECT_EQ(menu.caption, "Language (Язык)");  // made with the table loaded before
  ASSERT_EQ(menu.rows.size(), 2u);
  EXPECT_TRUE(menu.rows[0].inForce);
  EXPECT_FALSE(menu.rows[1].inForce);
  EXPECT_EQ(lang.Tr("Выход"), "Exit");
  EXPECT_EQ(lang.DisplayName(), "English");
  EXPECT_EQ(lang.MenuEntries(settings).caption, "Language (Language)");
  // The menu's caption passes the lookup again when the popup is built: the file's own name line is no
  // translation of it.
  EXPECT_EQ(lang.Tr("Language "), "Language ");
  EXPECT_EQ(lang.Tr("Language  "), "Language  ");

  // Choosing Russian stores it and shows the Russian texts at once.
  SettingsFiles files(fs);
  files.Open("C:\\S\\settings.ini", "C:\\S\\", "ZIRMgr");
  EXPECT_TRUE(lang.Choose("Russian", files));
  EXPECT_EQ(settings.ReadString("main", "LNGFile", ""), "Russian");
  EXPECT_EQ(lang.Tr("Выход"), "Выход");
  EXPECT_EQ(lang.DisplayName(), "Русский");

  // A deleted language in LNGFile: Russian texts and no row in force.
  settings.WriteString("main", "LNGFile", "Klingon");
  menu = lang.MenuEntries(settings);
  for (const LanguageChoice& row : menu.rows) EXPECT_FALSE(row.inForce);
  EXPECT_EQ(lang.Tr("Выход"), "Выход");
  EXPECT_EQ(lang.DisplayName(), "Klingon");
}

TEST_F(LanguageTest, OversizedFileIsNoLanguage) {
  AddLanguage("Huge", "[LNG]\r\nВыход=Exit\r\n" + std::string(5 * 1024 * 1024, 'x'));
  Language lang(fs, kDir);
  EXPECT_FALSE(lang.Load("Huge"));
  EXPECT_EQ(lang.Tr("Выход"), "Выход");
  EXPECT_TRUE(lang.ListFiles().empty());
}

TEST_F(LanguageTest, MissingFolderListsNothing) {
  Language lang(fs, "C:\\nowhere\\Language");
  EXPECT_TRUE(lang.ListFiles().empty());
  EXPECT_FALSE(lang.Load("English"));
  EXPECT_EQ(lang.Tr("Выход"), "Выход");
}

TEST_F(LanguageTest, ChoiceThatCannotBeStoredStillApplies) {
  AddLanguage("English", "[LNG]\r\nВыход=Exit\r\n");
  fs.AddFile("C:\\S\\settings.ini", "[main]\r\nLNGFile=Russian\r\n");
  fs.SetReadOnly("C:\\S\\settings.ini");
  SettingsFiles settings(fs);
  settings.Open("C:\\S\\settings.ini", "C:\\S\\", "ZIRMgr");
  Language lang(fs, kDir);
  EXPECT_FALSE(lang.Choose("English", settings));
  EXPECT_EQ(fs.Content("C:\\S\\settings.ini"), "[main]\r\nLNGFile=Russian\r\n");
  EXPECT_EQ(lang.Tr("Выход"), "Exit");
}

// LNGFile names a file of the Language folder. A value with a path part reaches files elsewhere (here a
// translation table planted beside the folder, at the drive's root and in another folder): it is refused,
// logged, and the texts stay Russian.
TEST_F(LanguageTest, NameWithAPathPartIsRefused) {
  const std::string planted = "[LNG]\r\nВыход=Hacked\r\n";
  fs.AddFile("C:\\ZIR\\win.ini", planted);
  fs.AddFile("C:\\win.ini", planted);
  fs.AddFile("C:\\Other\\English", planted);
  fs.AddFile("C:\\ZIR\\Language\\Sub\\English", planted);
  AddLanguage("English", "[LNG]\r\nВыход=Exit\r\n");
  fs.AddDir("C:\\Logs");
  ManualClock clock(0);
  Log log(fs, clock);
  log.SetPath("C:\\Logs\\Log.txt");
  for (const char* name : {"..\\win.ini", "..\\..\\win.ini", "../win.ini", "Sub\\English", "Sub/English",
                           "C:\\Other\\English", "C:English", "\\Other\\English", "English:stream", "..",
                           "Eng..\\lish"}) {
    SCOPED_TRACE(name);
    Language lang(fs, kDir);
    lang.SetLog(&log);
    ASSERT_TRUE(lang.Load("English"));
    EXPECT_FALSE(lang.Load(name));
    EXPECT_EQ(lang.Tr("Выход"), "Выход");
    EXPECT_EQ(lang.FileName(), "Russian");
    EXPECT_NE(AnsiToUtf8(fs.Content("C:\\Logs\\Log.txt")).find(std::string("Language file name refused, it has a path part: ") + name),
              std::string::npos);
  }
  // Plain names, dots inside included, still load.
  AddLanguage("English.v2", "[LNG]\r\nВыход=Exit 2\r\n");
  Language lang(fs, kDir);
  for (const char* name : {"English", "English.v2"}) EXPECT_TRUE(lang.Load(name)) << name;
  EXPECT_EQ(lang.Tr("Выход"), "Exit 2");
}

}  // namespace
}  // namespace zir
