/*
 * Tests the menu file reader and the tray menu built from it. ReadMenuFile turns
 * "Key;Caption[;state]" lines into entries, with "-value" rows attached to the setting above and
 * "---" kept as a separator, and reports damaged lines as problems. EntryNodes turns entries plus
 * the settings files into check, radio, separator and command nodes, WriteMenuState writes the
 * chosen states back, and HideByInterface hides items by interface level. TrayHint and
 * ActiveFeaturesLine format the tray hint and the status line.
 */
#include "ui/menu_file.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "app/settings.h"
#include "common/ini_file.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

// Returns every text unchanged, so captions compare with the file's own Russian text.
struct Plain : Translator {
  std::string Tr(const std::string& s) const override { return s; }
};

// Eight lines; the comment line is dropped, leaving seven entries with the "---" separator among
// them.
const char kMenu[] =
    "// comment line\r\n"
    "DeInterlace;ffdShow деинтерлейс;false\r\n"
    "VDelay;Задержка видео\r\n"
    "-0;Нет;default\r\n"
    "-40;40 мс\r\n"
    "---\r\n"
    "AutoCrop;Автоподрезка черных краев;true\r\n"
    "Exit;Выход\r\n";

TEST(MenuFile, ReadsEntriesInFileOrder) {
  MenuFileResult r = ReadMenuFile(Utf8ToAnsi(kMenu, 1251), 0);
  ASSERT_EQ(r.entries.size(), 7u);
  EXPECT_TRUE(r.problems.empty());
  EXPECT_EQ(r.entries[1].name, "VDelay");
  // "-0;Нет;default" is a value row belonging to VDelay above it.
  EXPECT_EQ(r.entries[2].isValueRow, 1);
  EXPECT_EQ(r.entries[4].name, "---");
}

TEST(MenuFile, DamagedLinesAreLeftOutWithALogLine) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t entries;
    size_t problems;
  };
  std::string huge;
  // 2000 lines, each a distinct key with a caption.
  for (int i = 0; i < 2000; ++i) huge += "K" + std::to_string(i) + ";Пункт\r\n";
  // In the binary case the length 17 keeps the embedded zero bytes, and only the lines "A;B" and
  // "C;D" survive; past 255 entries the first 255 are kept and one problem is reported.
  const Case cases[] = {
      {"too few fields", "OnlyKey\r\nA;Б\r\n", 1, 1},
      {"value row with no setting", "-1;один\r\nA;Б\r\n", 1, 1},
      {"empty value row", "A;Б\r\n-;\r\n", 1, 1},
      {"key an INI file cannot hold", "A=B;Б\r\n[x];Б\r\n", 0, 2},
      {"binary bytes", std::string("A;B\r\n\x01\x00\xff;\x00\r\nC;D\r\n", 17), 2, 2},
      {"more than 255 entries", Utf8ToAnsi(huge, 1251), 255, 1},
      {"UTF-16 from Notepad", "\xFF\xFE" + Utf8ToUtf16Le("A;Пункт\r\n-1;Да\r\n"), 2, 0},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" "A;Пункт\r\n", 1, 0},
  };
  for (const Case& c : cases) {
    MenuFileResult r = ReadMenuFile(c.bytes, 0);
    EXPECT_EQ(r.entries.size(), c.entries) << c.what;
    EXPECT_EQ(r.problems.size(), c.problems) << c.what;
  }
}

TEST(MenuFile, UnicodeCaptionsArriveAsUtf8) {
  MenuFileResult r = ReadMenuFile("\xFF\xFE" + Utf8ToUtf16Le("A;Пункт\r\n"), 0);
  ASSERT_EQ(r.entries.size(), 1u);
  EXPECT_EQ(r.entries[0].caption, "Пункт");
}

class MenuNodes : public ::testing::Test {
 protected:
  MemoryFileSystem fs;
  bool dir = fs.CreateDir("C:\\S");
  IniFile ini{fs, "C:\\S\\settings.ini"};
  Plain tr;
  SettingsFiles files{fs};
  void SetUp() override {
    SetAnsiCodePage(1251);
    files.Open("C:\\S\\settings.ini", "C:\\S\\", "ZIRMgr");
  }
  // Converted with an explicit code page 1251, so it does not rely on SetUp, which runs only after
  // the members are built.
  std::vector<MenuItm> entries = ReadMenuFile(Utf8ToAnsi(kMenu, 1251), 0).entries;
};

TEST_F(MenuNodes, ValueRowsMakeARadioSubmenuWithTheValueInForce) {
  // Five nodes: a check (state false), a submenu of two radios, a separator, a check (state true)
  // and a command, since a key with no state and no value rows becomes a command.
  std::vector<MenuNode> m = EntryNodes(entries, ini, tr);
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[0].kind, MenuNode::Check);
  EXPECT_FALSE(m[0].checked);
  EXPECT_EQ(m[1].kind, MenuNode::Submenu);
  ASSERT_EQ(m[1].children.size(), 2u);
  EXPECT_TRUE(m[1].children[0].checked);  // "default" in the file
  EXPECT_EQ(m[1].children[1].kind, MenuNode::Radio);
  EXPECT_EQ(m[2].kind, MenuNode::Separator);
  EXPECT_TRUE(m[3].checked);  // a switch whose state is true
  EXPECT_EQ(m[4].kind, MenuNode::Command);
  // settings.ini's values win over the file's states.
  ini.WriteString("main", "VDelay", "40");
  // With the ini at "40" and "0", the "-40" radio is marked instead of the default and the
  // AutoCrop switch clears.
  ini.WriteString("main", "AutoCrop", "0");
  m = EntryNodes(entries, ini, tr);
  EXPECT_FALSE(m[1].children[0].checked);
  EXPECT_TRUE(m[1].children[1].checked);
  EXPECT_FALSE(m[3].checked);
}

TEST_F(MenuNodes, WriteBackMirrorsTheMenuAndKeepsWhatItDoesNotList) {
  ini.WriteString("main", "StereoMode", "SideBySide");
  ini.WriteString("main", "ExCropByHand", "1");
  ini.WriteString("main", "HandCrop", "8");
  std::vector<MenuNode> m = EntryNodes(entries, ini, tr);
  m[0].checked = true;
  WriteMenuState(entries, m, files);
  // A check is written as "1", VDelay gets "0" from its marked default radio, and the keys the
  // menu does not list keep their values.
  EXPECT_EQ(ini.ReadString("main", "DeInterlace", ""), "1");
  EXPECT_EQ(ini.ReadString("main", "VDelay", ""), "0");
  EXPECT_EQ(ini.ReadString("main", "AutoCrop", ""), "1");
  EXPECT_FALSE(ini.HasKey("main", "Exit"));  // a command is no setting
  EXPECT_EQ(ini.ReadString("main", "StereoMode", ""), "SideBySide");
  EXPECT_EQ(ini.ReadString("main", "ExCropByHand", ""), "1");
  EXPECT_EQ(ini.ReadString("main", "HandCrop", ""), "8");
}

TEST_F(MenuNodes, InterfaceZeroHidesTheExpertItemsAndTheOneAfterOsd) {
  std::vector<MenuItm> e =
      ReadMenuFile(Utf8ToAnsi("ShowOSD;Выводить OSD сообщения;true\r\nOSDTop;Положение OSD\r\nA;Скрытые настройки\r\n"
                              "B;Обычный пункт\r\n",
                              1251),
                   0)
          .entries;
  std::vector<MenuNode> m = EntryNodes(e, ini, tr);
  // At level 0 the first three items here are hidden and the ordinary item B stays; at level 2
  // nothing is hidden.
  HideByInterface(m, 0, true, tr);
  EXPECT_TRUE(m[0].hidden);
  EXPECT_TRUE(m[1].hidden);
  EXPECT_TRUE(m[2].hidden);
  EXPECT_FALSE(m[3].hidden);
  m = EntryNodes(e, ini, tr);
  HideByInterface(m, 2, true, tr);
  for (const MenuNode& n : m) EXPECT_FALSE(n.hidden);
}

TEST(TrayHint, CutsToTheNotificationArea) {
  const std::string base = "ZIR Manager\r";
  struct Case {
    std::string status;
    std::string hint;
  };
  // With the 12-character prefix, 49 x's plus " fps" make 65 characters and the hint drops the "
  // fps"; s70 makes 70 and is cut to 60 characters plus "...".
  const std::string s65 = std::string(65 - base.size() - 4, 'x') + " fps";
  const std::string s70 = std::string(70 - base.size(), 'y');
  const std::string ru = "Ожидание появления ffdshow video";
  const Case cases[] = {
      {ru, base + ru},
      {s65, base + s65.substr(0, s65.size() - 4)},
      {s70, (base + s70).substr(0, 60) + "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(TrayHint(c.status), c.hint) << c.status;
  // Characters, not bytes: 50 Cyrillic letters fit.
  const std::string cyr = [] {
    std::string s;
    for (int i = 0; i < 50; ++i) s += "ж";
    return s;
  }();
  // 12 + 50 = 62 characters fit, although the UTF-8 bytes number more than 100.
  EXPECT_EQ(TrayHint(cyr), base + cyr);
}

TEST_F(MenuNodes, AValueTheMenuDoesNotOfferSurvivesTheWriteBack) {
  std::vector<MenuItm> e =
      ReadMenuFile(Utf8ToAnsi("HandCrop;Подрезка\r\n-None;Без подрезки;default\r\n-4:3;4:3\r\n", 1251), 0).entries;
  ini.WriteString("main", "HandCrop", "1.85:1");  // the profile window's aspect choice
  std::vector<MenuNode> m = EntryNodes(e, ini, tr);
  ASSERT_EQ(m.size(), 1u);
  // "1.85:1" matches neither radio, so none is marked, not even the default, and the write-back
  // leaves the value alone.
  for (const MenuNode& v : m[0].children) EXPECT_FALSE(v.checked);
  WriteMenuState(e, m, files);
  EXPECT_EQ(ini.ReadString("main", "HandCrop", ""), "1.85:1");
}

TEST_F(MenuNodes, AKeyOfTheManagerFileTakesItsMarkFromThere) {
  std::vector<MenuItm> e =
      ReadMenuFile(Utf8ToAnsi("MonNum;Монитор\r\n-0;Монитор с плеером;default\r\n-1;Заданный монитор\r\n", 1251), 0)
          .entries;
  files.Settings().WriteString("main", "MonNum", "0");  // a stale mirror
  files.Manager().WriteString("main", "MonNum", "1");
  // The overload taking both files marks the manager file's "1", not settings.ini's "0".
  std::vector<MenuNode> m = EntryNodes(e, files.Settings(), files.Manager(), tr);
  ASSERT_EQ(m.size(), 1u);
  ASSERT_EQ(m[0].children.size(), 2u);
  EXPECT_FALSE(m[0].children[0].checked);
  EXPECT_TRUE(m[0].children[1].checked);
}

TEST(ActiveFeatures, TheLineNamesWhatIsInForce) {
  Plain tr;
  struct Case {
    ActiveFeatures f;
    std::string line;
  };
  // The first flag chooses "Автоподрезка" over "Подрезка краев"; an all-zero or empty crop prints
  // no crop part; the last three flags add deinterlace, edge lighting and frame skipping, in that
  // order.
  const Case cases[] = {
      {{}, ""},
      {{true, "0:0:0:0", false, false, false}, ""},
      {{true, "8:0:8:0", false, false, false}, "Автоподрезка: [8:0:8:0] "},
      {{false, "0:140:0:140", true, true, true},
       "Подрезка краев: [0:140:0:140]  Деинтерлейс Вкл. Подсветка краев Пропустить каждый второй кадр"},
      {{false, "", false, true, false}, "Подсветка краев"},
  };
  for (const Case& c : cases) EXPECT_EQ(ActiveFeaturesLine(c.f, tr), c.line);
}

}  // namespace
}  // namespace zir
