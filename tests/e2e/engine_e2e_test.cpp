// Smoothing by the real engine: the shipped "play" command writes the script, the decoder emulator runs the
// manager's wrapper in AviSynth+ with MVTools2 (ffdemu --avs-engine) over its own moving picture, pulls the
// output frames on its clock and measures their rate; a script the engine refuses fails the video with the
// engine's own message.
#include <cmath>
#include <cstdlib>

#include "playback_fixture.h"

namespace zir::e2e {
namespace {

// A flow profile doubling the rate, for the emulator's small video (the machine keeps up with it).
std::string FlowProfile() {
  return "[main]\r\nExMethod=ZirFlow2_Std\r\nExAlgo=13\r\nEx1m=3\r\nExBlend=true\r\nExml=100\r\nExSadml=0\r\n"
         "ExSadgamma=1\r\nExSATD=0\r\nExRad=2p\r\nExBlockSize=16\r\nExSearch=2\r\nExRadPel=1\r\nExPel=2\r\n"
         "Badsad=2000:24\r\nExMulti=2:1\r\nExDwnResize=NO_PARAM\r\nExConvertFps=0\r\nExRecalc=false\r\nTypeDist=0\r\n";
}

class EngineE2E : public RealEngineE2E {
 protected:
  void OnlyProfile(const std::string& name, const std::string& text) {
    const std::string dir = bench.SettingsRoot() + "Profiles/";
    bench.Run({"mkdir", "-p", dir});
    WineBench::WriteFile(dir + name, text);
  }
};

TEST_F(EngineE2E, APlayedVideoIsSmoothedByTheRealEngineAtThePublishedRate) {
  Settings("", "DropEven=0\r\n");
  OnlyProfile("320x176@25", FlowProfile());
  UseShippedCommand();
  Manager();
  const std::string j = Emulator("engine", {"--size", "320x176", "--rate", "25", "--avs-engine"});
  ASSERT_TRUE(bench.WaitLog("===== Воспроизведение", 40000)) << bench.Log();
  ASSERT_TRUE(bench.WaitFor([&] { return LastImport(j).Get("result") == "ok"; }, 30000))
      << LastImport(j).Get("error") << bench.Log();

  const auto chain = LastImport(j);
  EXPECT_EQ(chain.Get("engine"), "avisynth");
  EXPECT_EQ(chain.Get("out"), "320x176");
  EXPECT_EQ(chain.Get("source-rate"), "25/1");
  EXPECT_EQ(chain.Get("rate"), "50/1");  // the script's MFlowFps doubled the decoder's rate
  const std::string script = WineBench::ReadFile(bench.SettingsRoot() + "AVS/ffdShow.avs");
  EXPECT_NE(script.find("MFlowFps("), std::string::npos) << script;

  // At least one whole window of 5 s of frames pulled on the emulator's clock, at the published Fres.
  const double fres = std::atof(MediaInfo("Fres").c_str());
  ASSERT_NEAR(fres, 50.0, 1e-9) << WineBench::ReadFile(bench.SettingsRoot() + "Settings/MediaInfo.ini");
  ASSERT_TRUE(bench.WaitFor([&] { return !RatesSinceLastImport(j).empty(); }, 20000)) << bench.Log();
  const auto rate = RatesSinceLastImport(j).front();
  EXPECT_GE(std::atol(rate.Get("ms").c_str()), 5000);
  const double fps = std::atof(rate.Get("fps").c_str());
  EXPECT_LT(std::fabs(fps - fres) / fres, 0.01) << "measured " << fps << " fps over " << rate.Get("ms") << " ms";
  EXPECT_LE(std::atol(rate.Get("behind").c_str()), 2) << "frames due but not yet made";

  // The engine ran the wrapper: the sample aspect is written by its WriteFileStart, no error by its Catch.
  EXPECT_FALSE(WineBench::Exists(bench.SettingsRoot() + "Logs/AVSError.txt"));
  EXPECT_EQ(bench.Log().find("Ошибка скрипта"), std::string::npos) << bench.Log();
  // The decoder's frame counter follows the frames really delivered: about the source rate.
  const long before = std::atol(Trim(bench.Robot({"emu", "frame"}).out).substr(3).c_str());
  bench.WaitFor([] { return false; }, 2000);
  const long after = std::atol(Trim(bench.Robot({"emu", "frame"}).out).substr(3).c_str());
  EXPECT_NEAR(static_cast<double>(after - before), 25.0 * 2.4, 25.0) << before << " " << after;
}

TEST_F(EngineE2E, AScriptTheEngineRefusesFailsTheVideoWithTheEnginesOwnMessage) {
  // A crop the checker reads as fine, but AviSynth refuses on 4:2:0 frames.
  PlayCommand("@echo off\r\necho ffdShow_source().Crop(1, 0, 0, 0)>\"%~2AVS\\ffdShow.avs\"\r\n");
  Settings("");
  Manager();
  const std::string j = Emulator("refused", {"--size", "320x176", "--rate", "25", "--avs-engine"});
  ASSERT_TRUE(bench.WaitFor([&] { return LastImport(j).Get("result") == "error"; }, 40000)) << bench.Log();
  const std::string message = LastImport(j).Get("error");
  // AviSynth's own words, caught by the wrapper's Catch and written by its WriteFileStart.
  EXPECT_NE(message.find("Crop"), std::string::npos) << message;
  EXPECT_NE(message.find("Mod 2"), std::string::npos) << message;
  EXPECT_TRUE(bench.WaitFor([&] { return WasShown(j, "Ошибка скрипта"); }, 10000)) << bench.Log();
  EXPECT_TRUE(bench.WaitFor([&] { return !WineBench::Exists(bench.SettingsRoot() + "Logs/AVSError.txt"); }, 5000))
      << "the manager reads the engine's error file";
  // The decoder goes on playing the plain source with the message on it.
  EXPECT_TRUE(bench.WaitFor([&] { return !RatesSinceLastImport(j).empty(); }, 20000));
}

}  // namespace
}  // namespace zir::e2e
