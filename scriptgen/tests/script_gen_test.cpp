// The script generator: its readers reject what would make a wrong script, and each kind of profile
// gives the script its README shows.
#include "scriptgen/script_gen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/codepage.h"
#include "common/text.h"
#include "platform/memory_filesystem.h"

namespace zir::gen {
namespace {

// The settings root, with the trailing backslash that `Request::settingsRoot` carries. `Bench`
// builds Settings, Profiles and AVS below it, and `ParseRequest` receives it unchanged, so the
// paths the tests expect are this string plus a relative part.
const std::string kRoot = "C:\\Users\\u\\AppData\\Roaming\\ZIR 3.1\\";
const std::string kProgram = "C:\\Program Files\\ZIR\\";

// A media parameter file as the manager writes it, with `changes` applied (key=value, or key= to empty,
// or key alone to drop the line).
std::string Media(const std::vector<std::string>& changes = {}) {
  // A vector of pairs, not a map, so the lines keep the manager's order and LightsZoom stays last.
  // Tests drop LightsZoom to imitate a file cut off while being written, and `MediaWithLighter`
  // inserts before it. The defaults describe 1280x720 with no crop at 23.976 fps, a ratio of
  // num/den = 5/2, and the profile 1280x720@25.
  std::vector<std::pair<std::string, std::string>> keys = {
      {"FileName", "clip.mkv"}, {"FilePath", "C:\\Videos"}, {"Xish", "1280"}, {"Yish", "720"}, {"AutoCrop", ""},
      {"CropParams", "0:0:0:0"}, {"CBHWidth", "1280"}, {"CBHHeight", "720"}, {"ResWidth", "1280"},
      {"ResHeight", "720"}, {"WithZuvadavovadWidth", "1280"}, {"WithZuvadavovadHeight", "720"},
      {"FPS", "23.976"}, {"num", "5"}, {"den", "2"}, {"frameorder", ""}, {"Fres", "59.94"}, {"ExAspect", "5625"},
      {"NewAspect", "5625"}, {"MonWidth", "1920"}, {"MonHeight", "1080"}, {"MonFreq", "60"},
      {"MonFreqD3D", "60"}, {"OptProfile", "1280x720@25"}, {"LightsZoom", "0"}};
  // Each change goes to the first key it names exactly. A change naming no listed key does
  // nothing, so changes can only alter or drop lines, never add them. A value may hold CR LF,
  // though, and then the written file gains extra lines; the duplicate-key test relies on this.
  for (const auto& c : changes) {
    // Without '=', `eq` is npos, so `substr(0, npos)` takes the whole change as the key and the
    // line is dropped.
    const size_t eq = c.find('=');
    const std::string key = c.substr(0, eq);
    for (auto it = keys.begin(); it != keys.end(); ++it) {
      if (it->first != key) continue;
      // `erase` invalidates `it`, and the `break` right after keeps the loop from touching it
      // again.
      if (eq == std::string::npos) keys.erase(it);
      else it->second = c.substr(eq + 1);
      break;
    }
  }
  // The file is built with no CR LF after its last line, as a file ending on its last key would
  // look.
  std::string s = "[main]";
  for (const auto& [k, v] : keys) s += "\r\n" + k + "=" + v;
  return s;
}

// A complete standard profile: method ZirFlow2_Std, algo 13, blocks of 16, pel 2, Badsad 2000:24,
// Ex1m 3, ml 100, with blend on. The expected MVTools2 and module lines below come from these
// values. Every line ends in CR LF, which `StdProfileWith` needs to find and cut a line.
const char kStdProfile[] =
    "[main]\r\nExMethod=ZirFlow2_Std\r\nExAlgo=13\r\nEx1m=3\r\nExBlend=true\r\nExml=100\r\nExSadml=0\r\n"
    "ExSadgamma=1\r\nExSATD=0\r\nExRad=2p\r\nExBlockSize=16\r\nExSearch=2\r\nExRadPel=1\r\nExPel=2\r\n"
    "Badsad=2000:24\r\nExMulti=MON\r\nExDwnResize=NO_PARAM\r\nExConvertFps=0\r\nExRecalc=false\r\nTypeDist=0\r\n";

// The standard profile with each key=value line of `lines` in place of the profile's own (or added).
std::string StdProfileWith(const std::string& lines) {
  // Works on a copy; `kStdProfile` itself is never changed.
  std::string profile = kStdProfile;
  for (const auto& line : SplitLines(lines)) {
    // The key is the text before '=' in the replacement line.
    const std::string key = line.substr(0, line.find('='));
    // Searching for CR LF, key and '=' matches only a whole key at a line start. For example,
    // "\r\nExRad=" does not match the line ExRadPel=1.
    const size_t at = profile.find("\r\n" + key + "=");
    // Erases from the key to the end of that line's CR LF. For "\r\nExPel=2\r\n" found at a, the
    // next CR LF is at a+9, so 9 characters go from a+2: seven of text and two of CR LF.
    if (at != std::string::npos) profile.erase(at + 2, profile.find("\r\n", at + 2) - at);
    // The replacement, or a new key, is always appended at the end, so a changed key moves to the
    // last line.
    profile += line + "\r\n";
  }
  return profile;
}

// An in-memory tree holding the settings root with Settings, Profiles and AVS, and the program
// folder with an empty Plugins. Only MediaInfo.ini and the profile are written here. Tests add
// settings.ini, ZIRMgr.ini, modules or an old script themselves before calling `Run`.
struct Bench {
  MemoryFileSystem fs;
  Bench(const std::string& media = Media(), const std::string& profile = kStdProfile) {
    fs.AddDir("C:\\Users\\u\\AppData\\Roaming");
    fs.AddDir(kRoot);
    fs.AddDir(kRoot + "Settings");
    fs.AddDir(kRoot + "Profiles");
    fs.AddDir(kRoot + "AVS");
    fs.AddDir("C:\\Program Files");
    fs.AddDir(kProgram);
    fs.AddDir(kProgram + "Plugins");
    fs.AddFile(kRoot + "Settings\\MediaInfo.ini", media);
    // The profile file has no extension and is named exactly as the default OptProfile value, so
    // the default media file finds it.
    fs.AddFile(kRoot + "Profiles\\1280x720@25", profile);
  }
  // Goes through `ParseRequest` with the four-argument list, as a real run does. The flavour is
  // always "avs", so tests needing "avs+" build their own `Request`.
  RunResult Run(const std::string& command = "play", const std::string& bits = "x86", int processors = 4) {
    Request r;
    std::string error;
    // EXPECT rather than ASSERT, because gtest's fatal assertions return void and cannot be used
    // in a function that returns a `RunResult`.
    EXPECT_TRUE(ParseRequest({command, kRoot, "avs", bits}, r, error)) << error;
    return Generate(fs, r, kProgram, processors);
  }
  std::string File(const std::string& rel) {
    std::string b;
    return fs.ReadFile(kRoot + rel, b) ? b : "<none>";
  }
};

// Matches whole lines only; a line that merely starts with `line` does not count. Prefix checks
// use `StartsWith` instead.
bool Has(const std::string& script, const std::string& line) {
  for (const auto& l : SplitLines(script))
    if (l == line) return true;
  return false;
}

// The cases cover the following. The command is accepted in any letter case, as ENCODE shows. A
// root without a trailing backslash gets one. A quote left after the backslash is removed. A wrong
// argument count, an unknown command, an empty root, or an unknown flavour or bitness is refused.
TEST(ScriptGenRequest, TakesTheStandardArgumentListAndRejectsOthers) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::string root;
    bool plus, x64;
  };
  const Case cases[] = {
      {{"play", "C:\\R\\", "avs", "x86"}, true, "C:\\R\\", false, false},
      {{"ENCODE", "C:\\R", "avs+", "x64"}, true, "C:\\R\\", true, true},
      // "C:\R\" split the C runtime's way keeps the closing quote.
      {{"play", "C:\\R\\\"", "avs", "x86"}, true, "C:\\R\\", false, false},
      {{"play", "C:\\R\\", "avs"}, false, "", false, false},
      {{"play", "C:\\R\\", "avs", "x86", "more"}, false, "", false, false},
      {{"show", "C:\\R\\", "avs", "x86"}, false, "", false, false},
      {{"play", "", "avs", "x86"}, false, "", false, false},
      {{"play", "C:\\R\\", "vapoursynth", "x86"}, false, "", false, false},
      {{"play", "C:\\R\\", "avs", "arm"}, false, "", false, false},
  };
  for (const auto& c : cases) {
    Request r;
    std::string error;
    // Joins the arguments into the failure message, so a failing case shows which list it was.
    EXPECT_EQ(ParseRequest(c.args, r, error), c.ok) << Join(c.args, " ");
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      // The error is `RunResult::error`'s one line for the error stream, so it must not be empty
      // and must hold no newline.
      EXPECT_EQ(error.find('\n'), std::string::npos);
      continue;
    }
    EXPECT_EQ(r.settingsRoot, c.root);
    EXPECT_EQ(r.avsPlus, c.plus);
    EXPECT_EQ(r.x64, c.x64);
  }
}

TEST(ScriptGenMedia, RejectsHalfWrittenAndAbsurdFilesWithTheKeyNamed) {
  struct Case {
    std::vector<std::string> changes;
    std::string mentions;
  };
  // Dropping both OptProfile and LightsZoom must give an error that names OptProfile. An error
  // naming only LightsZoom, the file's last key, would fail this case.
  const Case cases[] = {
      {{"LightsZoom"}, "LightsZoom"},  // cut off before the last line
      {{"OptProfile", "LightsZoom"}, "OptProfile"},
      {{"Xish=0"}, "Xish"},
      {{"Xish=100000"}, "Xish"},
      {{"Yish=12abc"}, "Yish"},
      {{"FPS=0"}, "FPS"},
      {{"FPS=abc"}, "FPS"},
      {{"num=0"}, "num"},
      {{"den=-2"}, "den"},
      {{"ResWidth=0"}, "ResWidth"},
      {{"CropParams=1:2:3"}, "CropParams"},
      {{"CropParams=640:0:640:0"}, "CropParams"},  // nothing left
      {{"CropParams=-8:0:0:0"}, "CropParams"},
  };
  for (const auto& c : cases) {
    MediaParams m;
    std::string error;
    EXPECT_FALSE(ReadMediaParams(Media(c.changes), m, error)) << Join(c.changes, ",");
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
  MediaParams m;
  std::string error;
  // A comma is taken as the decimal point (23,976 reads as 23.976). The crop reads
  // left:top:right:bottom, so 8:88:8:88 gives a cropTop of 88.
  ASSERT_TRUE(ReadMediaParams(Media({"CropParams=8:88:8:88", "FPS=23,976"}), m, error)) << error;
  EXPECT_EQ(m.cropTop, 88);
  EXPECT_DOUBLE_EQ(m.fps, 23.976);
}

TEST(ScriptGenProfile, KnowsEveryParameterAndItsForm) {
  struct Case {
    std::string line;
    bool ok;
  };
  // Values of the right form pass: a tagged search such as 4#2, a WxH block, a negative Badsad,
  // "2pb", and a fractional gamma. Unknown keys fail, as do values out of form. A double quote in
  // ExMethod fails; ExMethod ends up inside method="..." of the module's call.
  const Case cases[] = {
      {"ExSearch=4#2", true},  // interface tag
      {"ExBlockSize=16x8", true},
      {"Badsad=-2000:24", true},
      {"ExRad=2pb", true},
      {"ExSadgamma=0.5", true},
      {"ExSearch=0", true},  // chosen by the block size
      {"ExWarp=1", false},   // a parameter the generator does not know
      {"ExPel=3", false},
      {"ExBlockSize=15", false},
      {"ExBlockSize=16x", false},
      {"Badsad=2000", false},
      {"ExRad=p2", false},
      {"ExBlend=yes", false},
      {"ExAlgo=7", false},
      {"Exml=-5", false},
      {"ExConvertFps=true", false},
      {"ExMethod=Zir\"Flow", false},
      {"ExDwnResize=w\"1", false},
  };
  for (const auto& c : cases) {
    Profile p;
    std::string error;
    const std::string text = StdProfileWith(c.line);
    EXPECT_EQ(ReadProfile(text, p, error), c.ok) << c.line << ": " << error;
    if (!c.ok) {
      // The error must name the key of the rejected line, the text before '='.
      EXPECT_NE(error.find(c.line.substr(0, c.line.find('='))), std::string::npos) << error;
    }
  }
  Profile p;
  std::string error;
  // A [main] section without ExMethod is refused, and the error names the missing key.
  EXPECT_FALSE(ReadProfile("[main]\r\nExAlgo=1\r\n", p, error));
  EXPECT_NE(error.find("ExMethod"), std::string::npos);
}

// Every profile delivered with the program (the shipped set and the reference sets) must make a script.
TEST(ScriptGenProfile, ReadsEveryShippedProfile) {
  namespace stdfs = std::filesystem;
  // `n` counts the files read. Requiring more than 20 keeps a moved or empty data folder from
  // passing with no file checked.
  int n = 0;
  // The folder comes from the data-directory macro the build supplies. Every regular file below
  // Resources\Profiles is read, subfolders included.
  for (auto& e : stdfs::recursive_directory_iterator(stdfs::path(ZIR_SCRIPTGEN_DATA_DIR) / "Resources" / "Profiles")) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    Profile p;
    std::string error;
    // The files are read as raw bytes and converted from code page 1251 to UTF-8 before
    // `ReadProfile` sees them.
    EXPECT_TRUE(ReadProfile(AnsiToUtf8(ss.str(), 1251), p, error)) << e.path() << ": " << error;
    ++n;
  }
  EXPECT_GT(n, 20);
}

TEST(ScriptGenRun, AStandardProfileWithoutPlugInsGivesAnMFlowFpsScript) {
  Bench b;
  const auto r = b.Run();
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.path, kRoot + "AVS\\ffdShow.avs");
  const std::string s = b.File("AVS\\ffdShow.avs");
  // The result's text and the file on disk must be the same bytes, since this script is plain
  // ASCII.
  EXPECT_EQ(s, r.script);
  // `BuildScript` ends the last line with CR LF as well.
  EXPECT_TRUE(EndsWith(s, ")\r\n"));
  const auto lines = SplitLines(s);
  ASSERT_EQ(lines.size(), 6u) << s;
  EXPECT_TRUE(StartsWith(lines[0], "# ZIR play: clip.mkv, 1280x720 @ 23.976 fps x 5/2, profile 1280x720@25")) << s;
  EXPECT_EQ(lines[1], "ffdShow_source()");
  EXPECT_EQ(lines[2], "super = MSuper(last, pel=2)");
  EXPECT_EQ(lines[3],
            "bv = MAnalyse(super, isb=true, blksize=16, blksizev=16, overlap=8, overlapv=8, search=4, searchparam=2, "
            "pelsearch=1, dct=0, badSAD=2000, badrange=24)");
  EXPECT_TRUE(StartsWith(lines[4], "fv = MAnalyse(super, isb=false, blksize=16,")) << s;
  EXPECT_EQ(lines[5],
            "MFlowFps(last, super, bv, fv, num=FramerateNumerator(last)*5, den=FramerateDenominator(last)*2, mask=2, "
            "ml=100, blend=true)");
}

TEST(ScriptGenRun, EachProfileKindChoosesItsEngine) {
  struct Case {
    std::string profileChange;  // key=value lines in place of the profile's own
    std::string mediaChange;
    bool plugin;
    std::string expect;  // a line the script holds
  };
  // Reading down the cases: a ByBlock method gives MBlockFps with mode=3 from Ex1m=3. ExAlgo 11
  // gives MBlockFps with mode=0 and blend=false from its own Ex1m and ExBlend. ExRecalc adds an
  // MRecalculate line. A negative Badsad -3000:32 becomes badSAD=3000 with badrange=-32, and
  // ExSATD 2 shows as dct=5. num=1 with den=1 plays the source. A module present gives LoadPlugin.
  const Case cases[] = {
      {"ExMethod=ZirFlow2_ByBlock\r\n", "", false,
       "MBlockFps(last, super, bv, fv, num=FramerateNumerator(last)*5, den=FramerateDenominator(last)*2, mode=3, "
       "blend=true)"},
      {"ExAlgo=11\r\nEx1m=0\r\nExBlend=false\r\n", "", false,
       "MBlockFps(last, super, bv, fv, num=FramerateNumerator(last)*5, den=FramerateDenominator(last)*2, mode=0, "
       "blend=false)"},
      {"ExRecalc=true\r\nExBlockSize=32\r\nExSearch=0\r\n", "", false,
       "bv = MRecalculate(super, bv, thSAD=200, blksize=16, blksizev=16, overlap=8, overlapv=8, searchparam=2, "
       "dct=0)"},
      {"Badsad=-3000:32\r\nExSATD=2\r\n", "", false,
       "fv = MAnalyse(super, isb=false, blksize=16, blksizev=16, overlap=8, overlapv=8, search=4, searchparam=2, "
       "pelsearch=1, dct=5, badSAD=3000, badrange=-32)"},
      {"", "num=1", false, "ffdShow_source()"},
      {"", "", true, "LoadPlugin(\"C:\\Program Files\\ZIR\\Plugins\\zirflow2.dll\")"},
  };
  for (const auto& c : cases) {
    const std::string profile = StdProfileWith(c.profileChange);
    // A media change always comes with den=1, so num=1 makes the ratio 1:1. With no change, the
    // default 5/2 stays.
    Bench b(Media(c.mediaChange.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.mediaChange,
                                                                                                  "den=1"}),
            profile);
    if (c.plugin) b.fs.AddFile(kProgram + "Plugins\\zirflow2.dll", "MZ");
    const auto r = b.Run();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(Has(r.script, c.expect)) << c.profileChange << "\n" << r.script;
  }
}

// With the ratio 1:1 and OptProfile empty, the run still succeeds. Only two lines are written: the
// header and ffdShow_source().
TEST(ScriptGenRun, OneToOnePlaysTheSourceAsItIs) {
  // No profile is needed for 1:1, and none is read: a missing one is no fault.
  Bench b(Media({"num=1", "den=1", "OptProfile="}));
  const auto r = b.Run();
  ASSERT_TRUE(r.ok) << r.error;
  const auto lines = SplitLines(r.script);
  ASSERT_EQ(lines.size(), 2u) << r.script;
  EXPECT_EQ(lines[1], "ffdShow_source()");
}

TEST(ScriptGenRun, PlugInsGetTheProfileTheRatioAndTheThreadCount) {
  // The profile gets one more CR LF at its end, so a trailing empty line must be accepted.
  Bench b(Media(), std::string(kStdProfile) + "\r\n");
  b.fs.AddFile(kRoot + "Settings\\settings.ini", "[main]\r\nzir_libflowgpu=1\r\n");
  b.fs.AddFile(kProgram + "Plugins\\zirflow2.dll", "MZ");
  const auto r = b.Run("play", "x86", 4);
  ASSERT_TRUE(r.ok) << r.error;
  const auto lines = SplitLines(r.script);
  // Four lines: header, LoadPlugin, source, and the module call. LoadPlugin comes before the
  // source. The module gets num=5 and den=2 as they stand in the media file, not multiplied by the
  // frame rate as in MFlowFps.
  ASSERT_EQ(lines.size(), 4u) << r.script;
  EXPECT_EQ(lines[1], "LoadPlugin(\"C:\\Program Files\\ZIR\\Plugins\\zirflow2.dll\")");
  EXPECT_EQ(lines[2], "ffdShow_source()");
  // 4 processors with the GPU library switched on: round(4 x 1.823) = 7 threads; a Std profile stays on
  // the processor.
  EXPECT_EQ(lines[3],
            "ZRSmoothFps(last, num=5, den=2, threads=7, gpu=false, method=\"ZirFlow2_Std\", algo=13, mode=3, "
            "blend=true, ml=100, sadml=0, sadgamma=1, satd=0, rad=\"2p\", blocksize=\"16\", search=2, radpel=1, "
            "badsad=\"2000:24\", pel=2, convertfps=false, recalc=false, typedist=0)");

  // A 64-bit player cannot load the 32-bit module: MVTools2 unless Plugins\x64\ has one.
  auto x64 = b.Run("play", "x64", 4);
  ASSERT_TRUE(x64.ok);
  EXPECT_EQ(x64.script.find("LoadPlugin"), std::string::npos);
  b.fs.AddDir(kProgram + "Plugins\\x64");
  b.fs.AddFile(kProgram + "Plugins\\x64\\zirflow2.dll", "MZ");
  x64 = b.Run("play", "x64", 4);
  EXPECT_TRUE(Has(x64.script, "LoadPlugin(\"C:\\Program Files\\ZIR\\Plugins\\x64\\zirflow2.dll\")")) << x64.script;
}

// The profile's method becomes ZirFlow2_GPU. ExThreads=3 in settings.ini fixes the thread count,
// overriding the automatic count from 4 processors. Only gpu= follows the library switch.
TEST(ScriptGenRun, GpuProfilesUseTheGpuOnlyWhileTheLibraryIsSwitchedOn) {
  std::string profile = ReplaceAll(kStdProfile, "ZirFlow2_Std", "ZirFlow2_GPU");
  for (const char* setting : {"0", "1"}) {
    Bench b(Media(), profile);
    b.fs.AddFile(kRoot + "Settings\\settings.ini", std::string("[main]\r\nExThreads=3\r\nzir_libflowgpu=") + setting);
    b.fs.AddFile(kProgram + "Plugins\\zirflow2.dll", "MZ");
    const auto r = b.Run();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NE(r.script.find(std::string("threads=3, gpu=") + (setting[0] == '1' ? "true" : "false")), std::string::npos)
        << r.script;
  }
}

// A crop of 88 at top and bottom leaves 720-176 = 544 lines (CBHHeight). The frame is resized to
// 960x408, and the lit size of 960x540 adds (540-408)/2 = 66 above and below. DropEven comes from
// ZIRMgr.ini, not settings.ini. Dropping every other frame turns the ratio 5/2 into 5/1 in
// MFlowFps.
TEST(ScriptGenRun, CropSizeLitMarginsAndDropEvenShapeTheFrame) {
  Bench b(Media({"CropParams=0:88:0:88", "CBHHeight=544", "ResWidth=960", "ResHeight=408",
                 "WithZuvadavovadWidth=960", "WithZuvadavovadHeight=540"}));
  b.fs.AddFile(kRoot + "Settings\\ZIRMgr.ini", "[main]\r\nDropEven=1\r\n");
  const auto r = b.Run();
  ASSERT_TRUE(r.ok) << r.error;
  const auto lines = SplitLines(r.script);
  ASSERT_GE(lines.size(), 6u) << r.script;
  // Right and bottom crops are written as negative numbers, counted from the far edge.
  EXPECT_EQ(lines[2], "Crop(0, 88, 0, -88)");
  EXPECT_EQ(lines[3], "SelectOdd()");  // before interpolation, so the ratio doubles for the same target rate
  EXPECT_EQ(lines[4], "BicubicResize(960, 408)");
  EXPECT_TRUE(Has(r.script,
                  "MFlowFps(last, super, bv, fv, num=FramerateNumerator(last)*5, den=FramerateDenominator(last)*1, "
                  "mask=2, ml=100, blend=true)"))
      << r.script;
  // The lit margins come last, after interpolation, as left, top, right, bottom.
  EXPECT_EQ(lines.back(), "AddBorders(0, 66, 0, 66)");
}

// The manager's jitter test: the played script ends with the bar over the finished frame (after the lit
// margins, so the bar crosses the whole picture); without the switch, and in an encode, there is none.
TEST(ScriptGenRun, TheJitterTestDrawsItsBarOverThePlayedFramesOnly) {
  // An 8-pixel-wide white strip over the full height. It moves 8 pixels each frame and wraps at
  // width-8, so uneven frame pacing shows as an uneven step.
  const std::string bar =
      "ScriptClip(last, \"Overlay(last, BlankClip(last, width=8, color=$FFFFFF), x=(current_frame * 8) % "
      "(width(last) - 8), y=0)\")";
  struct Case {
    const char* settings;
    const char* command;
    const char* media;
    bool drawn;
  } cases[] = {
      {"JitterTest=1", "play", "num=5", true},
      {"JitterTest=1", "play", "num=1", true},  // a video played 1:1 shows it as well
      {"JitterTest=0", "play", "num=5", false},
      {"", "play", "num=5", false},
      {"JitterTest=1", "encode", "num=5", false},
  };
  for (const Case& c : cases) {
    // A lit size of 1280x960 around a 1280x720 output gives margins of 120 above and below. A
    // drawn bar must come after AddBorders, so it is the script's last line.
    Bench b(Media({c.media, "den=2", "WithZuvadavovadWidth=1280", "WithZuvadavovadHeight=960"}));
    // With an empty `settings`, the file is just "[main]" with no key, and the test stays off.
    b.fs.AddFile(kRoot + "Settings\\settings.ini", std::string("[main]\r\n") + c.settings);
    const auto r = b.Run(c.command);
    ASSERT_TRUE(r.ok) << r.error;
    const auto lines = SplitLines(r.script);
    EXPECT_EQ(Has(r.script, bar), c.drawn) << c.settings << " " << c.command << "\n" << r.script;
    // The position is checked only when the bar is drawn; in the other cases, its absence is
    // enough.
    if (c.drawn) {
      EXPECT_EQ(lines.back(), bar) << r.script;
    }
  }
}

// The decoder's 4:2:0 frames take crops, sizes and margins only in whole chroma samples: the engine refuses
// odd ones with an error screen. Crops round up (no dark line of border left), sizes and margins down.
TEST(ScriptGenRun, OddCropsSizesAndMarginsBecomeEven) {
  struct Case {
    std::vector<std::string> media;
    std::vector<std::string> lines;  // expected, in order, among the script's lines
    std::string absent;              // the start of a line that must not be there
  };
  // The first case shows crops rounding up: 1:87:3:89 becomes 2, 88, 4, 90. The second shows a
  // 959x541 size rounding down to 958x540. In the third, a lit height of 811 leaves 91 lines,
  // which round down to 90, split as 44 and 46 so both are even. In the fourth, a width of 1323
  // leaves 43, which gives 20 and 22. In the last, 7+7 would round up to 16 and leave nothing, so
  // 6+6 leaves 4.
  const Case cases[] = {
      {{"CropParams=1:87:3:89", "CBHWidth=1276", "CBHHeight=544", "ResWidth=1276", "ResHeight=544",
        "WithZuvadavovadWidth=1276", "WithZuvadavovadHeight=544"},
       {"Crop(2, 88, -4, -90)"}, "BicubicResize"},  // the size the manager asked for is the cropped one
      {{"ResWidth=959", "ResHeight=541", "WithZuvadavovadWidth=959", "WithZuvadavovadHeight=541"},
       {"BicubicResize(958, 540)"}, "AddBorders"},
      {{"WithZuvadavovadWidth=1280", "WithZuvadavovadHeight=811"}, {"AddBorders(0, 44, 0, 46)"}, "BicubicResize"},
      {{"WithZuvadavovadWidth=1323", "WithZuvadavovadHeight=720"}, {"AddBorders(20, 0, 22, 0)"}, "BicubicResize"},
      // Rounding up would leave nothing: the crop rounds down.
      {{"Xish=16", "Yish=16", "CropParams=7:0:7:0", "ResWidth=16", "ResHeight=16", "WithZuvadavovadWidth=16",
        "WithZuvadavovadHeight=16"},
       {"Crop(6, 0, -6, 0)", "BicubicResize(16, 16)"}, "AddBorders"},
  };
  for (const auto& c : cases) {
    // den stays at its default 2, so num=2 is 1:1. Even 1:1 must get the same even crops, sizes
    // and margins.
    for (const char* num : {"num=5", "num=2"}) {  // 5/2, and 1:1 as 2/2
      std::vector<std::string> media = c.media;
      media.push_back(num);
      Bench b(Media(media));
      const auto r = b.Run();
      ASSERT_TRUE(r.ok) << r.error;
      const auto lines = SplitLines(r.script);
      size_t at = 0;
      // `at` is not reset between wanted lines, so each must be found at or after the previous
      // one. This is what checks the order.
      for (const auto& want : c.lines) {
        while (at < lines.size() && lines[at] != want) ++at;
        EXPECT_LT(at, lines.size()) << want << " missing or out of order in\n" << r.script;
      }
      // Every case names a prefix, so the check for a line that should not be there is never
      // empty.
      for (const auto& line : lines) EXPECT_FALSE(StartsWith(line, c.absent)) << r.script;
    }
  }
}

// AviSynth+ gets the engine's thread count as Prefetch at the end of an MVTools2 script; AviSynth 2.6 has no
// Prefetch, a module takes the threads itself, and 1:1 has nothing to spread.
TEST(ScriptGenRun, AviSynthPlusPrefetchesOnTheEngineThreadCount) {
  struct Case {
    const char* flavour;
    std::string media;
    bool module;
    std::string settings;
    std::string last;  // the expected last line; empty: no Prefetch anywhere
  };
  // Only AviSynth+ with MVTools2, more than one thread, and a ratio other than 1:1 gets Prefetch.
  // A lit height of 800 adds borders, yet Prefetch is still last. ExThreads=1, plain avs, a module
  // present, and num=2 over den=2 each give none.
  const Case cases[] = {
      {"avs+", Media(), false, "[main]\r\nExThreads=3\r\n", "Prefetch(3)"},
      {"avs+", Media({"WithZuvadavovadHeight=800"}), false, "[main]\r\nExThreads=4\r\n", "Prefetch(4)"},
      {"avs+", Media(), false, "[main]\r\nExThreads=1\r\n", ""},
      {"avs", Media(), false, "[main]\r\nExThreads=3\r\n", ""},
      {"avs+", Media(), true, "[main]\r\nExThreads=3\r\n", ""},
      {"avs+", Media({"num=2"}), false, "[main]\r\nExThreads=3\r\n", ""},
  };
  for (const auto& c : cases) {
    Bench b(c.media);
    b.fs.AddFile(kRoot + "Settings\\settings.ini", c.settings);
    if (c.module) b.fs.AddFile(kProgram + "Plugins\\zirflow2.dll", "MZ");
    Request r;
    std::string error;
    // Built by hand because `Bench::Run` always asks for "avs".
    ASSERT_TRUE(ParseRequest({"play", kRoot, c.flavour, "x86"}, r, error));
    const auto run = Generate(b.fs, r, kProgram, 4);
    ASSERT_TRUE(run.ok) << run.error;
    const auto lines = SplitLines(run.script);
    if (c.last.empty()) EXPECT_EQ(run.script.find("Prefetch"), std::string::npos) << run.script;
    else EXPECT_EQ(lines.back(), c.last) << run.script;
  }
}

TEST(ScriptGenRun, EncodeReadsTheFileWhenAskedAndWritesEncodeAvs) {
  // An encode at 1:1 without AVSsrc writes only the header line to encode.avs. ffdShow.avs stays
  // absent.
  Bench b(Media({"num=1", "den=1"}));
  auto r = b.Run("encode");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.path, kRoot + "AVS\\encode.avs");
  EXPECT_EQ(b.File("AVS\\ffdShow.avs"), "<none>");
  EXPECT_EQ(SplitLines(r.script).size(), 1u) << r.script;  // a filtering preset works on the encoder's source

  // AVSsrc is appended after the last line. FilePath ends in a backslash, and the expected source
  // shows no doubled separator when the name is joined to it.
  std::string media = Media({"FilePath=D:\\", "FileName=фильм.mkv"}) + "\r\nAVSsrc=DirectShowSource";
  // The ANSI code page is switched to 1251 for this part, and the media file is stored as 1251
  // bytes, as on disk. The old page is restored before the ASSERT, which would return early on
  // failure.
  const unsigned cp = AnsiCodePage();
  SetAnsiCodePage(1251);
  Bench d(Utf8ToAnsi(media, 1251));
  r = d.Run("encode");
  SetAnsiCodePage(cp);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(Has(r.script, "DirectShowSource(\"D:\\фильм.mkv\")")) << r.script;
  // The result's text is UTF-8, while the file on disk holds the name in ANSI bytes.
  EXPECT_NE(d.File("AVS\\encode.avs").find(Utf8ToAnsi("фильм", 1251)), std::string::npos);  // ANSI on disk
}

// Each value carries CR LF, so the written file repeats a key: OptProfile, num, num and den, or
// optprofile in lower case after a second [main]. The lower-case case only fails if keys are
// compared without regard to case. Each run must be refused with "is written twice", and the old
// ffdShow.avs must be gone.
TEST(ScriptGenRun, AMediaFileHoldingAKeyTwiceIsRefused) {
  // What a file name with line breaks made of the manager's MediaInfo.ini: a line ahead of the real one.
  const char* injected[] = {
      "FileName=x.mkv\r\nBlankClip()\r\nOptProfile=1920x1080@25\r\n#",
      "FileName=x.mkv\r\nnum=100000000",
      "FilePath=C:\\Videos\r\nnum=4\r\nden=1",
      "FileName=x.mkv\r\n[main]\r\noptprofile=1920x1080@25",
  };
  for (const char* change : injected) {
    SCOPED_TRACE(change);
    Bench b(Media({change}));
    // The second profile exists, so the refusal cannot come from a profile that is not found.
    b.fs.AddFile(kRoot + "Profiles\\1920x1080@25", kStdProfile);
    b.fs.AddFile(kRoot + "AVS\\ffdShow.avs", "ffdShow_source() # the last video's");
    const RunResult r = b.Run();
    EXPECT_FALSE(r.ok) << r.script;
    EXPECT_NE(r.error.find("is written twice"), std::string::npos) << r.error;
    EXPECT_EQ(b.File("AVS\\ffdShow.avs"), "<none>");
  }
}

TEST(ScriptGenRun, AFileNameThatWouldCloseDirectShowSourcesQuotesMakesNoEncodeScript) {
  const unsigned cp = AnsiCodePage();
  SetAnsiCodePage(1251);
  struct Case {
    std::string fileName;  // as it stands in MediaInfo.ini
    std::string mentions;  // empty: the encode script is made
    std::string source;
  };
  // Names that would break DirectShowSource's quoted string, or that hold a control character,
  // fail with the word given, as does a name the ANSI code page cannot hold. A Cyrillic name and
  // one with '<' go into the source line unchanged.
  const Case cases[] = {
      {"a\".mkv", "double quote", ""},
      {"x.mkv\") + BlankClip(\"", "double quote", ""},
      {"a<U+0022>.mkv", "double quote", ""},
      {"x.mkv<U+000D><U+000A>BlankClip()", "control character", ""},
      {"<U+1F600><U+1F600>.mkv", "code page", ""},
      {"фильм.mkv", "", "DirectShowSource(\"C:\\Videos\\фильм.mkv\")"},
      {"a<b.mkv", "", "DirectShowSource(\"C:\\Videos\\a<b.mkv\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    // `Utf8ToAnsi` is called with no code page here and uses the one set above.
    Bench b(Utf8ToAnsi(Media({"FileName=" + c.fileName}) + "\r\nAVSsrc=DirectShowSource"));
    // An encode script from an earlier run is placed, so each failure must also remove it.
    b.fs.AddFile(kRoot + "AVS\\encode.avs", "# the last export's");
    const RunResult r = b.Run("encode");
    if (c.mentions.empty()) {
      ASSERT_TRUE(r.ok) << r.error;
      EXPECT_TRUE(Has(r.script, c.source)) << r.script;
      continue;
    }
    EXPECT_FALSE(r.ok) << r.script;
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    // Even a name holding CR LF must not split the error into more than one line.
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    EXPECT_EQ(b.File("AVS\\encode.avs"), "<none>");
  }
  // Played, the name is only told in the header, in the form it came in.
  Bench played(Media({"FileName=<U+1F600><U+1F600>.mkv"}));
  const RunResult r = played.Run();
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(StartsWith(r.script, "# ZIR play: <U+1F600><U+1F600>.mkv, 1280x720")) << r.script;
  SetAnsiCodePage(cp);
}

TEST(ScriptGenRun, AFailureWritesNoScriptAndRemovesTheLastVideos) {
  struct Case {
    std::string media;
    std::string profile;
    std::string mentions;
  };
  // The failures are: a profile name with no file, a name holding a path, an empty name, a file
  // cut off before LightsZoom, a ratio of 100000/99999 refused as too fine, an unknown profile
  // key, and an empty profile with no [main]. Each must also remove the previous ffdShow.avs.
  const Case cases[] = {
      {Media({"OptProfile=720x576@25"}), kStdProfile, "720x576@25 not found"},
      {Media({"OptProfile=..\\Settings\\ZIRMgr.ini"}), kStdProfile, "not a profile name"},
      {Media({"OptProfile="}), kStdProfile, "names no profile"},
      {Media({"LightsZoom"}), kStdProfile, "LightsZoom"},
      {Media({"num=100000", "den=99999"}), kStdProfile, "too fine"},
      {Media(), std::string(kStdProfile) + "ExTurbo=1\r\n", "unknown parameter ExTurbo"},
      {Media(), "", "no [main]"},
  };
  for (const auto& c : cases) {
    Bench b(c.media, c.profile);
    b.fs.AddFile(kRoot + "AVS\\ffdShow.avs", "ffdShow_source() # the last video's");
    const auto r = b.Run();
    EXPECT_FALSE(r.ok) << c.mentions;
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
    EXPECT_EQ(b.File("AVS\\ffdShow.avs"), "<none>") << c.mentions;
  }
  // Without MediaInfo.ini, the error names that file.
  Bench missing;
  missing.fs.DeleteFile(kRoot + "Settings\\MediaInfo.ini");
  const auto r = missing.Run();
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("MediaInfo.ini"), std::string::npos);
}

TEST(ScriptGenRun, AnUnwritableFolderFailsAndKeepsNoHalfScript) {
  Bench b;
  // The AVS folder is made read-only, so writing the script fails. The error must say "cannot
  // write", and no partly written ffdShow.avs may remain.
  b.fs.SetReadOnly(kRoot + "AVS");
  const auto r = b.Run();
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("cannot write"), std::string::npos) << r.error;
  EXPECT_EQ(b.File("AVS\\ffdShow.avs"), "<none>");
}

}  // namespace
}  // namespace zir::gen

namespace zir::gen {
namespace {

// The media file with `lines` (key=value, CR LF separated) before its last line.
std::string MediaWithLighter(const std::string& lines) {
  // Inserts the lines before "\r\nLightsZoom=", so LightsZoom stays last. `insert` returns `m` by
  // reference, and the function returns a copy of it.
  std::string m = Media();
  return m.insert(m.find("\r\nLightsZoom="), "\r\n" + lines);
}

TEST(ScriptGenRun, ALighterFormTheManagerChoseReplacesTheProfilesBlockPelAndMethod) {
  struct Case {
    std::string lighter;       // MediaInfo.ini lines
    std::string profileChange;
    bool plugin;
    std::vector<std::string> expect;  // lines the script holds
  };
  // The first case gives overlap 0 with the block method, but the second keeps the flow with half
  // the block (16 of 32). A block of 64 on 1280x720 is kept, with an overlap of 32. With empty
  // values and MvByBlock=0, pel=2 and the other settings stay the profile's. With a module
  // present, the lighter keys change nothing, and no line mentions them.
  const Case cases[] = {
      {"MvBlockSize=32\r\nMvPel=1\r\nMvByBlock=1", "", false,
       {"# lighter than the profile for this machine: blocks of 32 pel 1 MBlockFps", "super = MSuper(last, pel=1)",
        "bv = MAnalyse(super, isb=true, blksize=32, blksizev=32, overlap=0, overlapv=0, search=4, searchparam=2, "
        "pelsearch=1, dct=0, badSAD=2000, badrange=24)",
        "MBlockFps(last, super, bv, fv, num=FramerateNumerator(last)*5, den=FramerateDenominator(last)*2, mode=3, "
        "blend=true)"}},
      // Only the block: the flow stays, with its half overlap.
      {"MvBlockSize=32", "", false,
       {"# lighter than the profile for this machine: blocks of 32", "super = MSuper(last, pel=2)",
        "bv = MAnalyse(super, isb=true, blksize=32, blksizev=32, overlap=16, overlapv=16, search=4, searchparam=2, "
        "pelsearch=1, dct=0, badSAD=2000, badrange=24)"}},
      // A block larger than the frame allows is fitted like the profile's own.
      {"MvBlockSize=64", "", false,
       {"bv = MAnalyse(super, isb=true, blksize=64, blksizev=64, overlap=32, overlapv=32, search=4, searchparam=2, "
        "pelsearch=1, dct=0, badSAD=2000, badrange=24)"}},
      // Empty values are the profile's.
      {"MvBlockSize=\r\nMvPel=\r\nMvByBlock=0", "", false, {"super = MSuper(last, pel=2)"}},
      // The module does its own work: the MVTools2 form does not concern it.
      {"MvBlockSize=32\r\nMvPel=1\r\nMvByBlock=1", "", true,
       {"LoadPlugin(\"C:\\Program Files\\ZIR\\Plugins\\zirflow2.dll\")"}},
  };
  for (const auto& c : cases) {
    Bench b(MediaWithLighter(c.lighter), StdProfileWith(c.profileChange));
    if (c.plugin) b.fs.AddFile(kProgram + "Plugins\\zirflow2.dll", "MZ");
    const auto r = b.Run();
    ASSERT_TRUE(r.ok) << r.error;
    for (const auto& line : c.expect) EXPECT_TRUE(Has(r.script, line)) << c.lighter << "\n" << line << "\n" << r.script;
    // With a module, the word "lighter" must not appear anywhere in the script, header included.
    if (c.plugin) {
      EXPECT_EQ(r.script.find("lighter"), std::string::npos) << r.script;
    }
  }
  // Without the keys, the header names the engine and no lighter line is written.
  Bench plain;
  const auto r = plain.Run();
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.script.find("lighter"), std::string::npos) << r.script;
}

TEST(ScriptGenRun, ALighterFormWithAValueItDoesNotTakeFailsWithTheKeyNamed) {
  // A block of 12, a pel of 3, and non-numeric values all fail. The error names the key, and the
  // previous script is removed.
  for (const char* bad : {"MvBlockSize=12", "MvPel=3", "MvByBlock=yes", "MvBlockSize=x"}) {
    Bench b(MediaWithLighter(bad));
    b.fs.AddFile(kRoot + "AVS\\ffdShow.avs", "old");
    const auto r = b.Run();
    EXPECT_FALSE(r.ok) << bad;
    EXPECT_NE(r.error.find(std::string(bad).substr(0, std::string(bad).find('='))), std::string::npos) << r.error;
    EXPECT_EQ(b.File("AVS\\ffdShow.avs"), "<none>") << bad;
  }
}

}  // namespace
}  // namespace zir::gen
