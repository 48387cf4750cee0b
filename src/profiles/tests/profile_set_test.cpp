/*
 * Tests recognising which shipped reference set the user's profile folder equals, and replacing
 * the user's set with one of those sets. RecogniseProfileSet compares the user folder with each
 * set in the order given. ReplaceProfileSet stages the reference set in a temp folder before
 * swapping it in. Any failure must leave the old set and an empty temp folder behind. Set labels,
 * heavier/lighter notes and the question and failure texts are tested as plain functions.
 */
#include "profiles/profile_set.h"

#include <gtest/gtest.h>

#include "common/ini_file.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

const std::string kProgram = "C:\\Program Files\\ZIR\\";
const std::string kUser = "C:\\Users\\u\\AppData\\Roaming\\ZIR 1.0\\Profiles\\";
const std::string kTemp = "C:\\Users\\u\\AppData\\Roaming\\ZIR 1.0\\temp\\";
// Only these twelve keys decide whether two profiles match; any other key is ignored in the
// comparison.
const char* const kSignatureKeys[] = {"ExMethod", "ExMulti",     "ExAlgo",       "ExPel",    "ExBlockSize", "ExSadml",
                                      "ExBlend",  "ExDwnResize", "ExConvertFps", "ExRecalc", "TypeDist",    "Badsad"};

// For example, class 3 on CPU gives the program folder followed by Resources\Profiles\Ref 3\cpu\.
std::string ReferenceSetFolder(const std::string& program, int cls, bool gpu) {
  return program + "Resources\\Profiles\\Ref " + std::to_string(cls) + (gpu ? "\\gpu\\" : "\\cpu\\");
}

// The ten sets in the order the window offers them.
std::vector<ReferenceSet> Sets() {
  std::vector<ReferenceSet> sets;
  // Each class gives its CPU set before its GPU set, labelled with the class number and c or g, so
  // the labels run 1c, 1g, 2c and on.
  for (int c = 1; c <= kPerformanceClasses; ++c)
    for (bool gpu : {false, true})
      sets.push_back({std::to_string(c) + (gpu ? "g" : "c"), ReferenceSetFolder(kProgram, c, gpu)});
  return sets;
}

// A profile that holds all twelve signature keys, varying only ExMulti, with any extra lines
// appended after Badsad.
std::string Profile(const std::string& multi, const std::string& extra = "") {
  return "[main]\r\nExMethod=ZirFlow2_Std\r\nExMulti=" + multi +
         "\r\nExAlgo=2\r\nExPel=1\r\nExBlockSize=16\r\nExSadml=0\r\nExBlend=true\r\nExDwnResize=NO_PARAM\r\n"
         "ExConvertFps=0\r\nExRecalc=false\r\nTypeDist=0\r\nBadsad=2000:24\r\n" + extra;
}

class ProfileReset : public ::testing::Test {
 protected:
  void SetUp() override {
    // Class 2 CPU and GPU carry the same two profiles; class 3 CPU a heavier one; the rest are missing.
    for (const char* set : {"Ref 2\\cpu\\", "Ref 2\\gpu\\"}) {
      fs.AddFile(kProgram + "Resources\\Profiles\\" + set + "1280x720@25", Profile("MON"));
      fs.AddFile(kProgram + "Resources\\Profiles\\" + set + "1920x1080@25", Profile("MON"));
    }
    fs.AddFile(kProgram + "Resources\\Profiles\\Ref 3\\cpu\\1280x720@25", Profile("X3"));
    fs.AddFile(kProgram + "Resources\\Profiles\\Ref 3\\cpu\\1920x1080@25", Profile("X3"));
    fs.AddFile(kProgram + "Resources\\Profiles\\Ref 3\\cpu\\3840x2160@25", Profile("X3"));
    fs.AddFile(kUser + "1280x720@25", Profile("MON"));
    fs.AddFile(kUser + "1920x1080@25", Profile("MON"));
    fs.AddDir(kTemp);
  }
  // Returns the label of each matching set followed by a space, or the custom-set word when no set
  // matches.
  std::string Recognised() { return RecogniseProfileSet(fs, Sets(), kUser); }
  std::string Ref3() { return ReferenceSetFolder(kProgram, 3, false); }
  MemoryFileSystem fs;
};

TEST_F(ProfileReset, RecognisesEveryEqualSetInOrder) {
  EXPECT_EQ(Recognised(), "2c 2g ");
}

TEST_F(ProfileReset, OnlyTheTwelveKeysCount) {
  // Another key changed: still the same set.
  fs.AddFile(kUser + "1920x1080@25", Profile("MON", "Exml=50\r\nExSearch=4\r\n"));
  EXPECT_EQ(Recognised(), "2c 2g ");
  // Each of the twelve changed in one profile: a custom set.
  for (const char* key : kSignatureKeys) {
    IniText ini(Profile("MON"));
    ini.Set("main", key, "changed");
    fs.AddFile(kUser + "1920x1080@25", ini.Bytes());
    EXPECT_EQ(Recognised(), "пользовательский") << key;
  }
}

// The file counts must agree: one extra file, or one file fewer, makes the set custom.
TEST_F(ProfileReset, FileCountMustMatch) {
  fs.AddFile(kUser + "extra", Profile("MON"));
  EXPECT_EQ(Recognised(), "пользовательский");
  fs.DeleteFile(kUser + "extra");
  fs.DeleteFile(kUser + "1920x1080@25");
  EXPECT_EQ(Recognised(), "пользовательский");
}

TEST(ProfileResetChoice, LabelAndNote) {
  // A SetChoice is a class index counted from 0 plus 1 for GPU, so {3, 1} is labelled 4g. Class is
  // compared first, and GPU is heavier only within the same class: 2g against 4c is lighter, while
  // 4g against 4c is heavier.
  struct Case { SetChoice chosen, suggested; const char* label; const char* note; } cases[] = {
      {{3, 1}, {3, 0}, "4g", "тяжелее, чем предлагается"},
      {{3, 0}, {3, 1}, "4c", "легче, чем предлагается"},
      {{1, 1}, {3, 0}, "2g", "легче, чем предлагается"},
      {{4, 0}, {3, 1}, "5c", "тяжелее, чем предлагается"},
      {{2, 1}, {2, 1}, "3g", "предлагается - автоматически определен"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SetLabelOf(c.chosen), c.label);
    EXPECT_EQ(SuggestionNoteOf(c.chosen, c.suggested), c.note) << c.label;
  }
}

// The user's own extra file does not survive. Afterwards the folder holds exactly the three class
// 3 CPU profiles, is recognised as 3c, and no directory remains in temp.
TEST_F(ProfileReset, ReplacesTheWholeSet) {
  fs.AddFile(kUser + "my own", Profile("MINE"));
  const ResetResult r = ReplaceProfileSet(fs, Ref3(), kUser, kTemp);
  EXPECT_EQ(r.outcome, ResetOutcome::Done);
  EXPECT_EQ(fs.ListFiles(kUser), (std::vector<std::string>{"1280x720@25", "1920x1080@25", "3840x2160@25"}));
  EXPECT_EQ(fs.Content(kUser + "1280x720@25"), Profile("X3"));
  EXPECT_EQ(Recognised(), "3c ");
  EXPECT_EQ(fs.ListDirs(kTemp), std::vector<std::string>{});  // nothing left behind
}

// Every failure before the new set stands leaves the user's profiles exactly as they were.
TEST_F(ProfileReset, FailuresKeepTheOldSet) {
  // Class 5 GPU does not exist, and class 1 CPU is created empty before the loop; both count as no
  // reference. A read-only temp folder fails the staging. A read-only old user file blocks its
  // removal, and a read-only path for a file not yet present blocks the new one.
  struct Case {
    const char* what;
    std::string reference;
    std::string readOnly;  // a path that refuses writes or deletion
    ResetOutcome outcome;
  } cases[] = {
      {"missing reference", ReferenceSetFolder(kProgram, 5, true), "", ResetOutcome::NoReference},
      {"empty reference", ReferenceSetFolder(kProgram, 1, false), "", ResetOutcome::NoReference},
      {"temp refuses", Ref3(), kTemp, ResetOutcome::StageFailed},
      {"old file cannot go", Ref3(), kUser + "1920x1080@25", ResetOutcome::SwapFailed},
      {"new file cannot come", Ref3(), kUser + "3840x2160@25", ResetOutcome::SwapFailed},
  };
  fs.AddDir(ReferenceSetFolder(kProgram, 1, false));
  for (const auto& c : cases) {
    if (!c.readOnly.empty()) fs.SetReadOnly(c.readOnly);
    const ResetResult r = ReplaceProfileSet(fs, c.reference, kUser, kTemp);
    // Writability is restored after each case so that the next case starts from the same state.
    if (!c.readOnly.empty()) fs.SetReadOnly(c.readOnly, false);
    EXPECT_EQ(r.outcome, c.outcome) << c.what;
    EXPECT_EQ(fs.ListFiles(kUser), (std::vector<std::string>{"1280x720@25", "1920x1080@25"})) << c.what;
    EXPECT_EQ(fs.Content(kUser + "1280x720@25"), Profile("MON")) << c.what;
    EXPECT_EQ(fs.ListDirs(kTemp), std::vector<std::string>{}) << c.what;
    // Whatever the outcome, each failure text must include the sentence saying the current
    // profiles were not changed.
    EXPECT_NE(ResetFailureTextOf(r, c.reference, IdentityTranslator()).find("Текущие профили не изменены."),
              std::string::npos)
        << c.what;
  }
}

TEST(ProfileResetTexts, Question) {
  EXPECT_EQ(ResetQuestionOf("3g", IdentityTranslator()),
            "Текущий набор профилей будет безвозвратно удален.\r\nВместо него будет установлен набор профилей 3g."
            "\r\nПродолжить?");
}

}  // namespace
}  // namespace zir
