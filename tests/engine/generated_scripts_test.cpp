// The generator's scripts in the real engine (AviSynth+ with MVTools2): every shipped profile and a table
// of videos. The decoder's frames are a synthetic video of known motion; each script must run without
// error, give exactly the source rate times the ratio and the frame count that goes with it, and show the
// moving object, in every new frame, where its motion puts it: whole, not as the two half-bright copies a
// blend gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/text.h"
#include "platform/memory_filesystem.h"
#include "scriptgen/script_gen.h"
#include "tests/engine/avs_runner.h"
#include "tests/engine/video_case.h"

namespace zir::enginetest {
namespace {

namespace stdfs = std::filesystem;

std::string ReadBytes(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string ShippedProfilesDir() { return std::string(ZIR_SHIPPED_DATA_DIR) + "/Resources/Profiles"; }

std::string Profile(const std::string& set, const std::string& name) {
  return ReadBytes(stdfs::path(ShippedProfilesDir()) / set / name);
}

// A profile of the shipped standard set with some lines replaced.
std::string ProfileWith(std::string profile, const std::vector<std::string>& lines) {
  for (const auto& line : lines) {
    const std::string key = line.substr(0, line.find('='));
    const size_t at = profile.find("\n" + key + "=");
    if (at != std::string::npos) profile.erase(at + 1, profile.find('\n', at + 1) - at);
    if (!profile.empty() && profile.back() != '\n') profile += "\r\n";
    profile += line + "\r\n";
  }
  return profile;
}

// Generates the case's script, runs it and adds a test failure for each fault.
void CheckInEngine(const VideoCase& v) {
  SCOPED_TRACE(v.name);
  if (std::getenv("ZIR_ENGINE_REPORT")) std::printf("== %s\n", v.name.c_str());
  const gen::RunResult r = GenerateFor(v);
  ASSERT_TRUE(r.ok) << "the generator refused: " << r.error;
  const std::string header = SplitLines(r.script).front();
  if (!v.expectEngine.empty()) EXPECT_NE(header.find(v.expectEngine), std::string::npos) << r.script;

  const EngineRun run = RunInEngine(v, r.script);
  ASSERT_TRUE(run.error.empty()) << "the engine refused the script: " << run.error << "\n" << r.script;

  // A conversion the generator plays 1:1 after all says why, in the script and in its note.
  const bool oneToOne = header.find(", 1:1,") != std::string::npos;
  if (oneToOne && v.num != v.den) {
    EXPECT_NE(r.script.find("\r\n# played 1:1: "), std::string::npos) << r.script;
    EXPECT_FALSE(r.note.empty());
  }
  const int num = oneToOne ? 1 : v.num, den = oneToOne ? 1 : v.den;
  // The rate: exactly the source's times the ratio.
  unsigned sn = 0, sd = 1;
  SourceRate(v.fps, sn, sd);
  EXPECT_EQ(static_cast<uint64_t>(run.info.fpsNum) * sd * den, static_cast<uint64_t>(run.info.fpsDen) * sn * num)
      << "output rate " << run.info.fpsNum << "/" << run.info.fpsDen << "\n" << r.script;
  // The length: the interpolation makes 1 + (frames - 1) x ratio of the frames it is given.
  const SceneSpec shape = SceneFor(v);
  const bool interpolating = !oneToOne;
  const int64_t rn = static_cast<int64_t>(v.num) * (interpolating && v.dropEven ? 2 : 1);
  const int64_t expectedFrames = interpolating ? 1 + static_cast<int64_t>(run.clipFrames - 1) * rn / v.den : shape.frames;
  EXPECT_EQ(run.info.frames, expectedFrames) << r.script;
  const Geometry g = GeometryOf(v);
  EXPECT_EQ(run.info.width, v.expectW ? v.expectW : g.outW);
  EXPECT_EQ(run.info.height, v.expectH ? v.expectH : g.outH);
  if (!v.followObject) return;

  int bad = 0;
  for (const auto& f : run.frames) bad += f.positionOk && f.whole ? 0 : 1;
  EXPECT_EQ(bad, 0) << r.script << run.Report();
  if (std::getenv("ZIR_ENGINE_REPORT")) std::printf("%s%s", r.script.c_str(), run.Report().c_str());
  EXPECT_GE(run.frames.size(), 2u) << run.Report();
}

// --- every shipped profile -------------------------------------------------------------------------

struct ShippedProfile {
  std::string set;   // "Ref 4/cpu"
  std::string name;  // "1280x720@25"
};

std::vector<ShippedProfile> ShippedProfiles() {
  std::vector<ShippedProfile> out;
  for (auto& e : stdfs::recursive_directory_iterator(ShippedProfilesDir())) {
    if (!e.is_regular_file()) continue;
    const auto rel = stdfs::relative(e.path(), ShippedProfilesDir());
    out.push_back({rel.parent_path().generic_string(), rel.filename().string()});
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.set + a.name < b.set + b.name; });
  return out;
}

void PrintTo(const ShippedProfile& p, std::ostream* os) { *os << p.set << "/" << p.name; }

class EveryShippedProfile : public ::testing::TestWithParam<ShippedProfile> {};

// Each profile at a small frame (a multiple of the largest block), at the source rate its name gives and
// the ratio that rate takes to a 60 Hz display (to 120 Hz for 59.94).
TEST_P(EveryShippedProfile, RunsInTheEngineWithTheMotionInPlace) {
  const ShippedProfile& p = GetParam();
  const std::string rate = p.name.substr(p.name.find('@') + 1);
  VideoCase v;
  v.name = p.set + "/" + p.name;
  v.width = 352;
  v.height = 288;
  v.fps = rate;
  if (rate == "23.976") v.num = 5, v.den = 2;
  else if (rate == "25") v.num = 12, v.den = 5;
  else if (rate == "29.97" || rate == "59.94") v.num = 2, v.den = 1;
  else if (rate == "50") v.num = 6, v.den = 5;
  else FAIL() << "no ratio for the rate of " << p.name;
  v.profile = Profile(p.set, p.name);
  v.sourceFrames = 8;
  CheckInEngine(v);
}

std::string ProfileTestName(const ::testing::TestParamInfo<ShippedProfile>& info) {
  std::string s = info.param.set + "_" + info.param.name;
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryShippedProfile, ::testing::ValuesIn(ShippedProfiles()), ProfileTestName);

// --- a table of videos -----------------------------------------------------------------------------

const std::string kStd720 = "Ref 4/cpu";

TEST(EngineVideos, Film720pAtFiveToTwo) {
  VideoCase v;
  v.name = "720p 23.976 x 5/2";
  v.width = 1280, v.height = 720, v.fps = "23.976", v.num = 5, v.den = 2;
  v.profile = Profile(kStd720, "1280x720@23.976");
  v.sourceFrames = 7;
  CheckInEngine(v);
}

TEST(EngineVideos, Full1080pAt25WithTheFastBlockProfile) {
  VideoCase v;
  v.name = "1080p 25 x 12/5, fast";
  v.width = 1920, v.height = 1080, v.fps = "25", v.num = 12, v.den = 5;
  v.profile = Profile(kStd720, "1920x1080@25");  // ExAlgo=11: blocks
  v.expectEngine = "MBlockFps";
  v.sourceFrames = 5;
  CheckInEngine(v);
}

TEST(EngineVideos, Pal576At50WithEveryEvenFrameDropped) {
  VideoCase v;
  v.name = "576 50 x 6/5, DropEven";
  v.width = 720, v.height = 576, v.fps = "50", v.num = 6, v.den = 5;
  v.dropEven = true;
  v.profile = Profile(kStd720, "720x576@50");
  v.sourceFrames = 10;
  CheckInEngine(v);
}

TEST(EngineVideos, CroppedBlackBars) {
  VideoCase v;
  v.name = "720p cropped";
  v.width = 1280, v.height = 720, v.fps = "23.976", v.num = 5, v.den = 2;
  v.cropLeft = 16, v.cropTop = 88, v.cropRight = 16, v.cropBottom = 88;
  v.profile = Profile(kStd720, "1280x720@23.976");
  v.sourceFrames = 6;
  CheckInEngine(v);
}

TEST(EngineVideos, SmallerOutputSize) {
  VideoCase v;
  v.name = "1080p to 960x540";
  v.width = 1920, v.height = 1080, v.fps = "29.97", v.num = 2, v.den = 1;
  v.resWidth = 960, v.resHeight = 540;
  v.profile = Profile("Ref 2/cpu", "1920x1080@29.97");
  v.sourceFrames = 5;
  CheckInEngine(v);
}

TEST(EngineVideos, LitMarginsAroundTheOutput) {
  VideoCase v;
  v.name = "576 with lit margins";
  v.width = 720, v.height = 576, v.fps = "25", v.num = 12, v.den = 5;
  v.litWidth = 768, v.litHeight = 640;
  v.profile = Profile(kStd720, "720x576@25");
  v.sourceFrames = 6;
  CheckInEngine(v);
}

TEST(EngineVideos, TheBlockMethodAndTheFastShader) {
  for (const auto& lines : std::vector<std::vector<std::string>>{
           {"ExMethod=ZirFlow2_ByBlock"}, {"ExAlgo=11", "Ex1m=0"}, {"ExMethod=ZirFlow2_ByBlock", "ExRecalc=true"}}) {
    VideoCase v;
    v.name = "block method " + Join(lines, " ");
    v.width = 640, v.height = 352, v.fps = "23.976", v.num = 5, v.den = 2;
    v.profile = ProfileWith(Profile(kStd720, "1280x720@23.976"), lines);
    v.expectEngine = "MBlockFps";
    v.sourceFrames = 8;
    CheckInEngine(v);
  }
}

// AviSynth+ with Prefetch on the engine's threads: the same frames, made side by side.
TEST(EngineVideos, AviSynthPlusWithPrefetch) {
  VideoCase v;
  v.name = "720p 23.976 x 5/2, avs+ Prefetch(2)";
  v.width = 1280, v.height = 720, v.fps = "23.976", v.num = 5, v.den = 2;
  v.profile = Profile(kStd720, "1280x720@23.976");
  v.avsPlus = true;
  v.settingsIni = "[main]\r\nExThreads=2\r\n";
  v.sourceFrames = 7;
  const auto r = GenerateFor(v);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(SplitLines(r.script).back(), "Prefetch(2)") << r.script;
  CheckInEngine(v);
}

TEST(EngineVideos, AFineRatioKeepsTheExactRate) {
  VideoCase v;
  v.name = "59.94 x 1001/1000";
  v.width = 352, v.height = 288, v.fps = "59.94", v.num = 1001, v.den = 1000;
  v.profile = Profile(kStd720, "720x576@59.94");
  v.sourceFrames = 6;
  CheckInEngine(v);
}

TEST(EngineVideos, OneToOnePlaysTheSourceAsItIs) {
  VideoCase v;
  v.name = "1:1 with crop and margins";
  v.width = 640, v.height = 480, v.fps = "25", v.num = 1, v.den = 1;
  v.cropTop = 40, v.cropBottom = 40;
  v.litWidth = 640, v.litHeight = 480;
  v.profile = "";
  v.expectEngine = "1:1";
  v.sourceFrames = 6;
  CheckInEngine(v);
}

// Shapes the engine refuses as they come: the script must still run (and the motion stay in place). Each
// shape runs in a process of its own, as a new player's filter would: MVTools2 keeps state across scripts
// in one process, and after a dozen scripts of other sizes its search has divided by zero on a 640x352
// frame that runs alone.
struct Shape {
  const char* name;
  int width, height;
  std::vector<std::string> profile;
  int crop[4];
  int resW, resH, litW, litH;
  int expectW, expectH;
  bool follow;
  bool fast;
};

std::vector<Shape> Shapes() {
  const std::vector<Shape> base = {
      {"1366x768, not a multiple of 16 across", 1366, 768, {}, {0, 0, 0, 0}, 0, 0, 0, 0, 0, 0, true, false},
      {"720 high, not a multiple of 32", 1280, 720, {"ExBlockSize=32"}, {0, 0, 0, 0}, 0, 0, 0, 0, 0, 0, true, false},
      {"odd crops", 1280, 720, {}, {3, 85, 5, 87}, 0, 0, 0, 0, 1270, 546, true, false},
      {"odd output size", 1280, 720, {}, {0, 0, 0, 0}, 959, 541, 0, 0, 958, 540, true, false},
      {"odd lit margins", 1280, 720, {}, {0, 0, 0, 0}, 0, 0, 1323, 811, 1322, 810, true, false},
      {"64x4 blocks", 640, 352, {"ExBlockSize=64x4"}, {0, 0, 0, 0}, 0, 0, 0, 0, 0, 0, true, false},
      {"4x64 blocks", 640, 352, {"ExBlockSize=4x64"}, {0, 0, 0, 0}, 0, 0, 0, 0, 0, 0, true, false},
      {"8x32 blocks refined", 640, 352, {"ExBlockSize=8x32", "ExRecalc=true"}, {0, 0, 0, 0}, 0, 0, 0, 0, 0, 0, true, false},
      {"a frame smaller than the block", 48, 32, {"ExBlockSize=64"}, {0, 0, 0, 0}, 0, 0, 0, 0, 0, 0, false, false},
      {"a frame of one block, played 1:1", 16, 16, {}, {0, 0, 0, 0}, 0, 0, 0, 0, 0, 0, false, false},
      {"cropped below the block, sized back", 64, 48, {"ExBlockSize=32"}, {20, 0, 22, 0}, 64, 48, 0, 0, 0, 0, false, false},
  };
  std::vector<Shape> out;
  for (Shape s : base) {
    out.push_back(s);
    s.fast = true;
    out.push_back(s);
  }
  return out;
}

void PrintTo(const Shape& s, std::ostream* os) { *os << s.name << (s.fast ? ", blocks" : ", flow"); }

class ShapesTheEngineRefuses : public ::testing::TestWithParam<Shape> {};

TEST_P(ShapesTheEngineRefuses, StillPlay) {
  const Shape& sh = GetParam();
  VideoCase v;
  v.name = std::string(sh.name) + (sh.fast ? ", blocks" : ", flow");
  v.width = sh.width, v.height = sh.height, v.fps = "23.976", v.num = 5, v.den = 2;
  v.cropLeft = sh.crop[0], v.cropTop = sh.crop[1], v.cropRight = sh.crop[2], v.cropBottom = sh.crop[3];
  v.resWidth = sh.resW, v.resHeight = sh.resH, v.litWidth = sh.litW, v.litHeight = sh.litH;
  v.expectW = sh.expectW, v.expectH = sh.expectH;
  std::vector<std::string> lines = sh.profile;
  if (sh.fast) lines.push_back("ExAlgo=11");
  v.profile = ProfileWith(Profile(kStd720, "1280x720@23.976"), lines);
  v.followObject = sh.follow;
  // Whole 32-pixel blocks put the object within 4 pixels (at 704 lines as at 720): the block method's grain,
  // not the shape's.
  if (sh.fast && v.profile.find("ExBlockSize=32") != std::string::npos) v.positionTolerance = 5;
  v.sourceFrames = 6;
  CheckInEngine(v);
}

std::string ShapeTestName(const ::testing::TestParamInfo<Shape>& info) {
  std::string s = std::string(info.param.name) + (info.param.fast ? "_blocks" : "_flow");
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

INSTANTIATE_TEST_SUITE_P(Engine, ShapesTheEngineRefuses, ::testing::ValuesIn(Shapes()), ShapeTestName);

// The checks themselves: a blend of neighbouring frames (AviSynth's ConvertFPS) at the same rate must fail
// them, or a script that only blends would pass.
TEST(EngineVideos, ABlendIsToldFromAnInterpolation) {
  VideoCase v;
  v.name = "blend";
  v.width = 352, v.height = 288, v.fps = "25", v.num = 2, v.den = 1;
  v.sourceFrames = 6;
  const std::string script = "ffdShow_source()\r\nConvertFPS(50)\r\n";
  const EngineRun run = RunInEngine(v, script);
  ASSERT_TRUE(run.error.empty()) << run.error;
  int blended = 0;
  for (const auto& f : run.frames) blended += f.positionOk && f.whole ? 0 : 1;
  EXPECT_GE(blended, static_cast<int>(run.frames.size()) / 3) << run.Report();
  if (std::getenv("ZIR_ENGINE_REPORT")) std::printf("%s", run.Report().c_str());
}

}  // namespace
}  // namespace zir::enginetest
