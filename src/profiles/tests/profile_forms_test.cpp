/*
 * Exercises the logic behind the profile dialogs with no window involved: new-profile field checks
 * and naming, deletion limits, saving through ProfileEdit, grouping parameter rows into setup
 * controls, docking one window beside another, restoring stored window places and normalising
 * custom light types. Every ProfileEdit test runs in one order: Open, then one or more Save calls.
 * Between the calls the MemoryFileSystem file is rewritten, deleted or made read-only to reach
 * each ProfileSave outcome.
 */
#include "profiles/profile_forms.h"

#include <gtest/gtest.h>

#include "platform/memory_filesystem.h"
#include "profiles/profile_store.h"

namespace zir {
namespace {

// One table row: the three raw field texts, the expected message (empty when accepted) and the
// expected name (empty when refused).
struct AddCase {
  const char *width, *height, *rate, *message, *name;
};

// All emptiness checks run before any range check, as the 99999 row shows: width, then height,
// then rate, and a rate of 0 counts as empty. The accepted ranges are width 25 to 5120, height up
// to 3200 and rate 5 to 130. Width and height must be whole numbers. A comma works as the decimal
// point, spaces are trimmed, and trailing zeros leave the name, so " 1920 ", "1080", "25.000"
// gives 1920x1080@25.
TEST(CheckNewProfile, RefusesInTheDialogsOrderAndNamesTheProfile) {
  const AddCase cases[] = {
      {"1280", "720", "23.976", "", "1280x720@23.976"},
      {"1280", "720", "23,976", "", "1280x720@23.976"},
      {" 1920 ", "1080", "25.000", "", "1920x1080@25"},
      {"25", "25", "5", "", "25x25@5"},
      {"5120", "3200", "130", "", "5120x3200@130"},
      {"", "720", "25", "Запрещен ввод пустого значения ширины видео!", ""},
      {"1280", " ", "25", "Запрещен ввод пустого значения высоты видео!", ""},
      {"1280", "720", "", "Запрещен ввод пустого значения частоты кадров видео!", ""},
      {"1280", "720", "0", "Запрещен ввод пустого значения частоты кадров видео!", ""},
      // The empty rate is found before a width out of range.
      {"99999", "720", "0", "Запрещен ввод пустого значения частоты кадров видео!", ""},
      {"24", "720", "25", "Ширина кадров видео находится вне разумного значения!", ""},
      {"5121", "720", "25", "Ширина кадров видео находится вне разумного значения!", ""},
      {"12abc", "720", "25", "Ширина кадров видео находится вне разумного значения!", ""},
      {"1280.5", "720", "25", "Ширина кадров видео находится вне разумного значения!", ""},
      {"99999999999999999999", "720", "25", "Ширина кадров видео находится вне разумного значения!", ""},
      {"1280", "3201", "25", "Высота кадров видео находится вне разумного значения!", ""},
      {"1280", "-720", "25", "Высота кадров видео находится вне разумного значения!", ""},
      {"1280", "720", "4.9", "Частота кадров видео находится вне разумного значения!", ""},
      {"1280", "720", "130.01", "Частота кадров видео находится вне разумного значения!", ""},
      {"1280", "720", "abc", "Частота кадров видео находится вне разумного значения!", ""},
      {"1280", "720", "2.3.4", "Частота кадров видео находится вне разумного значения!", ""},
      {"1280", "720", "1e400", "Частота кадров видео находится вне разумного значения!", ""},
  };
  for (const AddCase& c : cases) {
    const NewProfileCheck r = CheckNewProfile(c.width, c.height, c.rate);
    EXPECT_EQ(r.message, c.message) << c.width << " " << c.height << " " << c.rate;
    EXPECT_EQ(r.name, c.name) << c.width << " " << c.height << " " << c.rate;
  }
}

TEST(CheckNewProfile, ATakenNameIsFoundWithoutRegardToCase) {
  EXPECT_TRUE(ProfileNameTaken({"1920x1080@25", "1280X720@23.976"}, "1280x720@23.976"));
  EXPECT_FALSE(ProfileNameTaken({"1920x1080@25"}, "1280x720@23.976"));
}

// CheckDeletion takes the selected count and then the total, and it refuses only when they are
// equal. DeletedReport puts a space, the name in angle brackets and another space for each name,
// so two names end up separated by a double space.
TEST(CheckDeletion, AllSelectedIsRefused) {
  EXPECT_EQ(CheckDeletion(3, 3), "Нельзя удалить все профили!");
  EXPECT_EQ(CheckDeletion(1, 1), "Нельзя удалить все профили!");
  EXPECT_EQ(CheckDeletion(2, 3), "");
  EXPECT_EQ(DeletedReport("Профиль(и)", {"a", "b"}, "успешно удален(ы)!"), "Профиль(и) <a>  <b> успешно удален(ы)!");
}

// SetUp adds a fresh in-memory profile before each test, with CRLF line ends and the tagged ExAlgo
// value 13#2.
class ProfileEditTest : public ::testing::Test {
 protected:
  const std::string path = "C:\\Data\\Profiles\\1280x720@23.976";
  const std::string original = "[main]\r\nExMethod=abc_1\r\nExAlgo=13#2\r\nExMulti=5:2\r\n";
  MemoryFileSystem fs;
  void SetUp() override { fs.AddFile(path, original); }
};

// Values replace their keys in place, and the untouched ExMulti line stays. A key the file lacks,
// ExFix, is appended at the end. reapply is cleared while ExMethod equals the stored abc_1 and set
// once it becomes abc_2. It is still true after a later save that changes only ExMulti.
TEST_F(ProfileEditTest, SavingWritesTheValuesAndTellsAMethodChange) {
  ProfileEdit edit(fs, path);
  ASSERT_TRUE(edit.Open());
  bool reapply = true;
  EXPECT_EQ(edit.Save({{"ExMethod", "abc_1"}, {"ExAlgo", "1"}, {"ExFix", "0"}}, reapply), ProfileSave::Saved);
  EXPECT_FALSE(reapply);  // the method is the one stored
  EXPECT_EQ(fs.Content(path), "[main]\r\nExMethod=abc_1\r\nExAlgo=1\r\nExMulti=5:2\r\nExFix=0\r\n");
  EXPECT_EQ(edit.Save({{"ExMethod", "abc_2"}}, reapply), ProfileSave::Saved);
  EXPECT_TRUE(reapply);
  EXPECT_EQ(edit.Save({{"ExMulti", "2:1"}}, reapply), ProfileSave::Saved);
  EXPECT_TRUE(reapply);
}

// Values equal to those stored give Unchanged, and the modification stamp does not move, so no
// write happens.
TEST_F(ProfileEditTest, AnUnchangedSaveWritesNothing) {
  ProfileEdit edit(fs, path);
  ASSERT_TRUE(edit.Open());
  const FileStamp before = fs.Stamp(path);
  bool reapply = true;
  // A tagged value saved as it stands is no change.
  EXPECT_EQ(edit.Save({{"ExMethod", "abc_1"}, {"ExAlgo", "13#2"}}, reapply), ProfileSave::Unchanged);
  EXPECT_FALSE(reapply);
  EXPECT_EQ(fs.Stamp(path).modified, before.modified);
}

// Open records the file's state, so a later outside write makes ChangedOnDisk true and Save
// refuses to overwrite it. A deleted file counts the same way, and Save does not recreate it.
TEST_F(ProfileEditTest, AFileChangedOnDiskIsNotOverwritten) {
  ProfileEdit edit(fs, path);
  ASSERT_TRUE(edit.Open());
  const std::string theirs = "[main]\r\nExMethod=abc_2\r\nExAlgo=23\r\n";
  fs.WriteFile(path, theirs);
  EXPECT_TRUE(edit.ChangedOnDisk());
  bool reapply = false;
  EXPECT_EQ(edit.Save({{"ExAlgo", "1"}}, reapply), ProfileSave::ChangedOnDisk);
  EXPECT_EQ(fs.Content(path), theirs);
  fs.DeleteFile(path);
  EXPECT_EQ(edit.Save({{"ExAlgo", "1"}}, reapply), ProfileSave::ChangedOnDisk);
  EXPECT_FALSE(fs.FileExists(path));  // a deleted profile is not brought back half-filled
}

// A read-only target gives WriteFailed, clears reapply and keeps the original bytes.
TEST_F(ProfileEditTest, AFailedReplaceLeavesTheStoredFileAsItWas) {
  ProfileEdit edit(fs, path);
  ASSERT_TRUE(edit.Open());
  fs.SetReadOnly(path);
  bool reapply = true;
  EXPECT_EQ(edit.Save({{"ExMethod", "abc_2"}}, reapply), ProfileSave::WriteFailed);
  EXPECT_FALSE(reapply);
  EXPECT_EQ(fs.Content(path), original);
}

MenuItm Row(const std::string& name, const std::string& caption, const std::string& state = "", bool value = false,
            bool shown = true, const std::string& hint = "") {
  MenuItm m;
  m.name = name;
  m.caption = caption;
  m.state = state;
  m.isValueRow = value;
  m.shown = shown;
  m.hint = hint;
  return m;
}

// The rows before "---" form one Method control, and its selection is the row marked default:
// abc_2, index 1. ExAlgo keeps only its shown values 1 and 13 and selects the default 13. ExFix,
// with state "true" and no values, becomes a checked Switch. The hidden ExHidden#3 and the
// value-less ExFree make no control, which leaves four. ExMulti has no default row, so the second
// argument's 2:1 selects index 1. SetupValues writes the checked switch as "1".
TEST(GroupSetupControls, OneControlPerParameterWithTheValueInForce) {
  const std::vector<MenuItm> rows = {
      Row("abc_1", "Метод abc"),
      Row("abc_2", "Метод abc, точный", "default"),
      Row("---", ""),
      Row("ExAlgo", "Шейдер", "", false, true, "подсказка"),
      Row("1", "1. Простой", "", true),
      Row("5#2", "5. Особый", "", true, false),
      Row("13", "13. Стандартный", "default", true),
      Row("ExFix", "Исправлять края", "true"),
      Row("ExHidden#3", "Скрытый", "", false, false),
      Row("7", "семь", "", true, false),
      Row("ExMulti", "Кратность"),
      Row("1", "x1", "", true),
      Row("2:1", "x2", "", true),
      Row("ExFree", "Свободное значение"),
  };
  const auto controls = GroupSetupControls(rows, {{"ExMulti", "2:1"}});
  ASSERT_EQ(controls.size(), 4u);
  EXPECT_EQ(controls[0].kind, SetupControl::Method);
  EXPECT_EQ(controls[0].selected, 1);
  EXPECT_EQ(controls[1].key, "ExAlgo");
  EXPECT_EQ(controls[1].hint, "подсказка");
  ASSERT_EQ(controls[1].values.size(), 2u);  // the value of another interface is hidden
  EXPECT_EQ(controls[1].selected, 1);
  EXPECT_EQ(controls[2].kind, SetupControl::Switch);
  EXPECT_TRUE(controls[2].checked);
  EXPECT_EQ(controls[3].key, "ExMulti");
  EXPECT_EQ(controls[3].selected, 1);  // the settings' value, the profile holding none
  const auto values = SetupValues(controls);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"ExMethod", "abc_2"}, {"ExAlgo", "13"}, {"ExFix", "1"}, {"ExMulti", "2:1"}};
  EXPECT_EQ(values, expected);
}

// The rows come from the method file abc and from MVAll, read by BuildParameterRows for interface
// 1. The fourth ProfileFolders field is left empty. The profile's stored values decide the
// selections, so ExBlend is unchecked from the profile's 0 even though its declaration says true.
TEST(GroupSetupControls, RowsOfTheShippedStoreBecomeControls) {
  MemoryFileSystem fs;
  ProfileFolders f{"C:\\P\\ProfileCfg\\", "C:\\P\\ProfileCfgAll\\MVAll", "C:\\D\\Profiles\\", ""};
  fs.AddFile(f.profileCfgDir + "abc", "abc_1;Метод abc\r\n---\r\nExAlgo;Шейдер\r\n-1;1\r\n-13;13;default\r\n");
  fs.AddFile(f.mvAllPath, "ExBlend;Смешивать;true\r\n");
  fs.AddFile(f.profilesDir + "1280x720@25", "[main]\r\nExMethod=abc_1\r\nExAlgo=1\r\nExBlend=0\r\n");
  const auto controls = GroupSetupControls(BuildParameterRows(fs, f, "1280x720@25", 1), {});
  ASSERT_EQ(controls.size(), 3u);
  EXPECT_EQ(controls[0].values[static_cast<size_t>(controls[0].selected)].first, "abc_1");
  EXPECT_EQ(controls[1].values[static_cast<size_t>(controls[1].selected)].first, "1");
  EXPECT_FALSE(controls[2].checked);
}

struct DockCase {
  Box setup, perf;
  bool docks;
  int left, top;
};

// Boxes are left, top, right, bottom, and the snap distance is 20. A box starting at 510 is 10
// past setup's right edge 500, so it moves to left 500 and takes setup's top 100. A box at 490
// overlaps by 10 and lands in the same place. A right edge of 105 is 5 past setup's left 100,
// which gives 100 - 300 = -200. A gap of 40 is too far. A box starting below setup's bottom 600
// does not dock.
TEST(DockedPlace, ThePerformanceWindowComesFlushWhenNear) {
  const Box setup{100, 100, 500, 600};
  const DockCase cases[] = {
      {setup, {510, 150, 810, 450}, true, 500, 100},   // near the right edge
      {setup, {490, 50, 790, 350}, true, 500, 100},    // overlapping a little
      {setup, {-195, 300, 105, 500}, true, -200, 100}, // near the left edge
      {setup, {540, 150, 840, 450}, false, 0, 0},      // too far
      {setup, {505, 700, 805, 900}, false, 0, 0},      // below it
  };
  for (const DockCase& c : cases) {
    const auto to = DockedPlace(c.setup, c.perf, 20);
    ASSERT_EQ(to.has_value(), c.docks) << c.perf.left << "," << c.perf.top;
    if (!to) continue;
    EXPECT_EQ(to->left, c.left);
    EXPECT_EQ(to->top, c.top);
    EXPECT_EQ(to->Width(), c.perf.Width());
    EXPECT_EQ(to->Height(), c.perf.Height());
  }
}

// The stored box lies 1920 - 1800 = 120 from the right and 1040 - 1000 = 40 from the bottom. On a
// 1280x690 screen it therefore ends at right 1160 and bottom 650. With nothing stored, the 300 by
// 400 window is centred: (1920 - 300) / 2 = 810 and (1040 - 400) / 2 = 320.
TEST(WindowPlace, StoredPlaceComesBackAndStaysOnASmallerScreen) {
  const Box big{0, 0, 1920, 1040};
  const StoredPlace p = PlaceToStore({1500, 600, 1800, 1000}, big);
  Box b = PlaceFromStored(p, 300, 400, big);
  EXPECT_EQ(b.left, 1500);
  EXPECT_EQ(b.top, 600);
  // The display shrank: the window keeps its distances from the right and bottom edges.
  const Box small{0, 0, 1280, 690};
  b = PlaceFromStored(p, 300, 400, small);
  EXPECT_EQ(b.right, 1280 - 120);
  EXPECT_EQ(b.bottom, 690 - 40);
  // Nothing stored: centred.
  b = PlaceFromStored(StoredPlace{}, 300, 400, big);
  EXPECT_EQ(b.left, 810);
  EXPECT_EQ(b.top, 320);
}

}  // namespace
}  // namespace zir

namespace zir {
namespace {

// Only four colon-separated whole numbers are accepted. Spaces around each are trimmed and leading
// zeros dropped, and the numbers are rejoined with colons. Any other count, an empty field, a
// fraction, a negative, 300000, semicolons or an empty text gives no value.
TEST(CustomLightType, FourWholeNumbersAreStoredAsTheScriptsReadThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"8:8:300:1", "8:8:300:1"},
      {" 16 : 4 :250: 0 ", "16:4:250:0"},
      {"008:8:300:1", "8:8:300:1"},
      {"8:8:300", nullptr},          // three numbers
      {"8:8:300:1:2", nullptr},      // five
      {"8:8::1", nullptr},           // an empty field
      {"8:8:3.5:1", nullptr},        // not whole
      {"-8:8:300:1", nullptr},       // below 0
      {"8:8:300000:1", nullptr},     // absurd
      {"8;8;300;1", nullptr},
      {"", nullptr},
  };
  for (const auto& [text, want] : cases) {
    const std::optional<std::string> got = CustomLightTypeOf(text);
    if (want) {
      EXPECT_EQ(got.value_or("(refused)"), want) << text;
    } else {
      EXPECT_FALSE(got.has_value()) << text << " -> " << got.value_or("");
    }
  }
}

}  // namespace
}  // namespace zir
