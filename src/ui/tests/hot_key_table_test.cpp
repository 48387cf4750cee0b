/*
 * Tests hotkey.ini values of the form "flag|MODIFIERS+KEY // caption" and their round trip,
 * duplicate detection on combination strings, and HotKeySet, which loads the table, registers,
 * drops and saves keys through a HotKeyRegistrar that a map-backed fake replaces here.
 */
#include "ui/hot_key_table.h"

#include <gtest/gtest.h>

#include <map>

#include "app/log.h"
#include "common/ini_file.h"
#include "platform/clock.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

TEST(HotKeyValue, ReadsAsTheWindowWritesIt) {
  struct Case {
    const char* value;
    bool ok;
    int enabled, modifiers;
    char key;
  };
  using namespace hotkey;
  // A value that fails leaves the row as it was (enabled, Ctrl+Shift, 'O'); modifier names are
  // case-insensitive, the key is upper-cased and the text after "//" is ignored.
  const Case cases[] = {
      {"1|CTRL+SHIFT+P // Вкл/выкл ZIR", true, 1, kCtrl | kShift, 'P'},
      {"0|ctrl+shift+o", true, 0, kCtrl | kShift, 'O'},
      {"ALT+WIN+7", true, 1, kAlt | kWin, '7'},  // without 1| or 0| the flag stays
      {"1|CTRL+F5", false, 1, kCtrl | kShift, 'O'},
      {"1|CTRL+SHIFT+", false, 1, kCtrl | kShift, 'O'},
      {"garbage // x", false, 1, kCtrl | kShift, 'O'},
      {"1|CTRL+; // no key sends this code", false, 1, kCtrl | kShift, 'O'},
      {"1|CTRL+\x01", false, 1, kCtrl | kShift, 'O'},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh row, so a failed parse can be seen to change nothing.
    HotKeyRow row{1, kOsd, kCtrl | kShift, 'O', "Вкл/выкл OSD"};
    EXPECT_EQ(ParseHotKeyValue(c.value, row), c.ok) << c.value;
    EXPECT_EQ(row.enabled, c.enabled) << c.value;
    EXPECT_EQ(row.modifiers, c.modifiers) << c.value;
    EXPECT_EQ(row.key, c.key) << c.value;
  }
}

TEST(HotKeyValue, WrittenValueReadsBack) {
  for (const HotKeyRow& d : DefaultHotKeys()) {
    // Starting from disabled with no combination, every field checked below has to come from the
    // formatted text.
    HotKeyRow back{0, d.id, 0, 0, d.caption};
    ASSERT_TRUE(ParseHotKeyValue(FormatHotKeyValue(d), back)) << d.id;
    EXPECT_EQ(back.modifiers, d.modifiers);
    EXPECT_EQ(back.key, d.key);
    EXPECT_EQ(back.enabled, 1);
  }
  EXPECT_EQ(FormatHotKeyValue(DefaultHotKeys()[0]), "1|CTRL+SHIFT+P // Вкл/выкл ZIR");
}

TEST(HotKeyWindow, DuplicateCombinationsAreFound) {
  // Mask 6 is written as four 0/1 digits before the key, so equal strings mean equal combinations.
  std::vector<std::string> rows = {CombinationText(6, "P"), CombinationText(6, "A"), CombinationText(6, "P")};
  EXPECT_EQ(rows[0], "0110P");
  EXPECT_EQ(DuplicateOf(rows, 2), 0u);
  EXPECT_FALSE(DuplicateOf(rows, 1).has_value());
}

// Records the held combination by id; an id marked in refused fails as if another program held it.
struct FakeRegistrar : HotKeyRegistrar {
  std::map<int, std::pair<int, int>> held;
  std::map<int, bool> refused;  // held by another program
  bool Register(int id, int m, int k) override {
    if (refused[id]) return false;
    held[id] = {m, k};
    return true;
  }
  void Unregister(int id) override { held.erase(id); }
};

class HotKeySetTest : public ::testing::Test {
 protected:
  MemoryFileSystem fs;
  // Initialised as a member so the folder exists before log and ini are built below, which makes
  // the declaration order matter.
  bool dir = fs.CreateDir("C:\\S");
  ManualClock clock;
  Log log{fs, clock};
  IniFile ini{fs, "C:\\S\\hotkey.ini"};
  FakeRegistrar reg;
  HotKeySet set{reg, log};
  void SetUp() override { log.SetPath("C:\\S\\Log.txt"); }
  std::string LogText() {
    std::string s;
    fs.ReadFile("C:\\S\\Log.txt", s);
    return s;
  }
};

TEST_F(HotKeySetTest, StartUpRegistersAllThirteenAndSmoothingKeepsTen) {
  set.LoadAndRegisterAll(ini);
  EXPECT_EQ(reg.held.size(), 13u);
  EXPECT_EQ(reg.held[hotkey::kRizevedu], std::make_pair(hotkey::kCtrl | hotkey::kShift | hotkey::kWin, int('B')));
  // Unregistering leaves three of the thirteen held, the manager toggle among them;
  // RegisterPlaybackKeys brings all thirteen back.
  set.UnregisterPlaybackKeys();
  EXPECT_EQ(reg.held.size(), 3u);
  EXPECT_TRUE(reg.held.count(hotkey::kToggleManager));
  set.RegisterPlaybackKeys(ini);
  EXPECT_EQ(reg.held.size(), 13u);
}

TEST_F(HotKeySetTest, LinesOfTheFileDecide) {
  // Keys 1008, 1005 and 1004 hold the OSD, deinterlace and manager-toggle lines, as the checks
  // below show.
  ini.WriteString("main", "1008", "0|ctrl+shift+o");
  ini.WriteString("main", "1005", "1|CTRL+F5 // Вкл/выкл деинтерлейс");
  ini.WriteString("main", "1004", "1|ALT+Z // Вкл/выкл ZIR");
  reg.refused[hotkey::kPerformance] = true;
  set.LoadAndRegisterAll(ini);
  EXPECT_FALSE(reg.held.count(hotkey::kOsd));         // disabled
  EXPECT_FALSE(reg.held.count(hotkey::kDeinterlace)); // F5 is two characters
  EXPECT_EQ(reg.held[hotkey::kToggleManager], std::make_pair(hotkey::kAlt, int('Z')));
  EXPECT_FALSE(set.Registered(2));                   // another program holds it
  // Failures are logged with their ini key, so the log carries 1005 and also 1003.
  EXPECT_NE(LogText().find("1005"), std::string::npos);
  EXPECT_NE(LogText().find("1003"), std::string::npos);
}

TEST_F(HotKeySetTest, SaveWritesTheLineAndRegistersAgain) {
  set.LoadAndRegisterAll(ini);
  HotKeyRow row = set.Table()[5];
  row.key = 'x';
  row.modifiers = hotkey::kAlt;
  // Save writes the value in canonical form, key upper-cased and caption appended, and registers
  // the new combination at once.
  set.Save(ini, 5, row);
  EXPECT_EQ(ini.ReadString("main", "1008", ""), "1|ALT+X // Вкл/выкл OSD");
  EXPECT_EQ(reg.held[hotkey::kOsd], std::make_pair(hotkey::kAlt, int('X')));
}

}  // namespace
}  // namespace zir
