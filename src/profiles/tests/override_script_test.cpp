/*
 * Tests LoadOverride, the slider scales, and the editor's records and value parsing. LoadOverride
 * reads the script through an INI copy in the temp folder and leaves the script itself as it was.
 * A script that is too large or binary, or a copy that cannot be written, gives the defaults and a
 * problem text. A missing script gives the defaults with no problem.
 */
#include "profiles/override_script.h"

#include <gtest/gtest.h>

#include "platform/memory_filesystem.h"

namespace zir {
namespace {

const std::string kScript = "C:\\P\\override.js";
const std::string kCopy = "C:\\D\\temp\\override.js2";

TEST(Override, ReadsTheScriptThroughItsIniCopy) {
  MemoryFileSystem fs;
  fs.AddDir("C:\\D\\temp");
  // The lines mix a comment, a missing semicolon, a value below its minimum, an expression, spaces
  // around "=", and a non-number.
  fs.AddFile(kScript,
             "// engine overrides\r\nsmooth.scene.limits.scene=2000\r\nsmooth.scene.limits.m1=0;\r\n"
             "smooth.scene.luma=1.25/2;\r\nanalyse.main.penalty.pzero = 80;\r\nlevels.scale.down=x;\r\n");
  const OverrideLoad r = LoadOverride(fs, kScript, kCopy);
  EXPECT_EQ(r.problem, "");
  // The copy opens with a [main] section header ahead of the script's lines.
  EXPECT_EQ(fs.Content(kCopy).substr(0, 8), "[main]\r\n");
  EXPECT_EQ(r.values.scene, 2000);   // without the semicolon all the same
  EXPECT_EQ(r.values.m1, 1);         // at least 1
  EXPECT_EQ(r.values.m2, 700);       // absent: the default
  // "1.25/2" reads as 1.25: the division is not evaluated.
  EXPECT_DOUBLE_EQ(r.values.luma, 1.25);
  EXPECT_EQ(r.values.pzero, 80);
  EXPECT_EQ(r.values.levelsDown, 0);  // no leading digits
  EXPECT_EQ(fs.Content(kScript).substr(0, 2), "//");  // the script itself is never written
}

TEST(Override, MissingHugeOrBinaryScriptsGiveTheDefaults) {
  struct Case {
    bool present;
    std::string bytes;
    bool problem;
  };
  const Case cases[] = {
      {false, "", false},
      {true, std::string(kMaxOverrideBytes + 1, 'a'), true},
      {true, std::string("smooth.scene.limits.scene=5;\0\x01\x02", 32), true},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.AddDir("C:\\D\\temp");
    if (c.present) fs.AddFile(kScript, c.bytes);
    const OverrideLoad r = LoadOverride(fs, kScript, kCopy);
    EXPECT_EQ(!r.problem.empty(), c.problem) << r.problem;
    EXPECT_EQ(r.values.scene, 1000);
    EXPECT_EQ(r.values.pzero, 100);
    // In every case the copy holds only the section header.
    EXPECT_EQ(fs.Content(kCopy), "[main]\r\n");
  }
}

TEST(Override, AnUnwritableTempFolderGivesTheDefaults) {
  MemoryFileSystem fs;
  fs.AddFile(kScript, "smooth.scene.limits.scene=5;\r\n");
  fs.AddDir("C:\\D\\temp");
  // The copy cannot be written, so the script's scene value 5 is never read and the default 1000
  // stays.
  fs.SetReadOnly("C:\\D\\temp");
  const OverrideLoad r = LoadOverride(fs, kScript, kCopy);
  EXPECT_NE(r.problem, "");
  EXPECT_EQ(r.values.scene, 1000);
}

TEST(Override, SliderScales) {
  // Positions run from 0 to 100 on a log scale from 1 to 16384 (2 to the 14th): log2(2)/14 gives
  // 7, and log2(1000)/14 gives 71. Values at or below 1 give 0, and larger values clamp at 100.
  const std::pair<int, int> log[] = {{1, 0}, {0, 0}, {-5, 0}, {2, 7}, {1000, 71}, {16384, 100}, {1 << 30, 100}};
  for (const auto& [value, pos] : log) EXPECT_EQ(LogSliderPosition(value), pos) << value;
  EXPECT_EQ(LogSliderValue(0), 1);
  EXPECT_EQ(LogSliderValue(100), 16384);
  EXPECT_EQ(LogSliderValue(150), 16384);
  EXPECT_EQ(LogSliderPosition(LogSliderValue(50)), 50);
  // A luma position is luma times 100, kept within 0 to 400.
  EXPECT_EQ(LumaSliderPosition(1.0), 100);
  EXPECT_EQ(LumaSliderPosition(-3), 0);
  EXPECT_EQ(LumaSliderPosition(1e300), 400);
}

TEST(EditorValues, TheArtefactMaskingIsOfferedWithTheShadersThatHaveIt) {
  // Only 21 and 23 are offered, after trimming spaces and a "#" tag; 213 and x21 are not.
  const std::pair<const char*, bool> cases[] = {{"21", true}, {"23", true},   {" 23 ", true}, {"23#2", true},
                                                {"1", false}, {"2", false},   {"11", false},  {"13", false},
                                                {"", false},  {"213", false}, {"x21", false}};
  for (const auto& [algo, offered] : cases) EXPECT_EQ(ExmlOffered(algo), offered) << '"' << algo << '"';
}

TEST(EditorRecord, EachControlSetsItsPlaceAndKeepsTheRest) {
  // Mode1m is command 21 with its value in the second place. Places it does not set carry
  // kEngineKeepValue.
  EditorRecord r = EditorRecordFor(EditorControl::Mode1m, {3});
  EXPECT_EQ(r.command, 21);
  EXPECT_EQ(r.args, (std::vector<int32_t>{kEngineKeepValue, 3}));
  r = EditorRecordFor(EditorControl::Luma, {125});
  EXPECT_EQ(r.command, 111);
  EXPECT_EQ(r.args.size(), 5u);
  EXPECT_EQ(r.args[4], 125);
  r = EditorRecordFor(EditorControl::CropByHand, {1, 2, 3, 4, 5});  // extra values are dropped
  EXPECT_EQ(r.command, 11);
  EXPECT_EQ(r.args, (std::vector<int32_t>{1, 2, 3, 4}));
  // Rad fills the second and third places and keeps the first.
  r = EditorRecordFor(EditorControl::Rad, {4, 3});
  EXPECT_EQ(r.args, (std::vector<int32_t>{kEngineKeepValue, 4, 3}));
}

TEST(EditorValues, ListsAndTextForms) {
  // Each parameter has its own fixed list, and a value not in it gives index 0.
  EXPECT_EQ(EditorChoiceIndex("ExAlgo", "23"), 5);
  EXPECT_EQ(EditorChoiceIndex("ExAlgo", "7"), 0);  // not in the list: the first entry
  EXPECT_EQ(EditorChoiceIndex("ExSadgamma", "0.50"), 0);
  EXPECT_EQ(EditorChoiceIndex("ExSadgamma", "2"), 2);
  EXPECT_EQ(EditorChoiceIndex("ExBlend", "true"), 1);
  // "3bc" is radius 3 with both letter flags set.
  const RadValue rad = ParseRad("3bc");
  EXPECT_EQ(rad.radius, 3);
  EXPECT_TRUE(rad.b && rad.c);
  // "16x8" is width by height, a single number gives a square, and junk gives a width of 16.
  EXPECT_EQ(ParseBlockSize("16x8").height, 8);
  EXPECT_EQ(ParseBlockSize("32").height, 32);
  EXPECT_EQ(ParseBlockSize("junk").width, 16);
  // A leading "-" turns the value off but keeps its threshold, and the part after ":" is the block
  // count.
  const BadsadValue b = ParseBadsad("-1500:12");
  EXPECT_FALSE(b.on);
  EXPECT_EQ(b.threshold, 1500);
  EXPECT_EQ(b.blocks, 12);
  EXPECT_EQ(ParseCropByHand("8:0:8:0"), (std::vector<int32_t>{8, 0, 8, 0}));
  // A part that is not a number zeroes all four values.
  EXPECT_EQ(ParseCropByHand("8:x:8:0"), (std::vector<int32_t>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace zir
