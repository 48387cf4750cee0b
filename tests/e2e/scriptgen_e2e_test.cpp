// Smoothing from end to end under Wine: the shipped "play" command runs the script generator, the decoder
// emulator reads the generated script as the engine would, and the benchmark library answers the manager's
// four calls.
#include <cstdlib>
#include <sstream>

#include "playback_fixture.h"

namespace zir::e2e {
namespace {

// A profile the manager's own declarations keep as it is, for the emulator's 1280x720 at 23.976.
std::string Profile(const std::string& method, const std::string& extra = "") {
  return "[main]\r\nExMethod=" + method +
         "\r\nExAlgo=13\r\nEx1m=3\r\nExBlend=true\r\nExml=100\r\nExSadml=0\r\nExSadgamma=1\r\nExSATD=0\r\n"
         "ExRad=2p\r\nExBlockSize=16\r\nExSearch=2\r\nExRadPel=1\r\nExPel=2\r\nBadsad=2000:24\r\nExMulti=2:1\r\n"
         "ExDwnResize=NO_PARAM\r\nExConvertFps=0\r\nExRecalc=false\r\nTypeDist=0\r\n" +
         extra;
}

class ScriptGenE2E : public PlaybackE2E {
 protected:
  void SetUp() override {
    PlaybackE2E::SetUp();
    if (IsSkipped()) return;
    bench.RegAdd("HKCU\\Software\\Wine\\X11 Driver", "Managed", "REG_SZ", "N");
    UseShippedCommand();
  }
  void TearDown() override {
    if (WineBench::Available(nullptr)) std::remove((bench.Dist() + "/Plugins/zirflow2.dll").c_str());
    PlaybackE2E::TearDown();
  }
  // The only profile of the settings root (a Profiles folder that exists is not seeded).
  void OnlyProfile(const std::string& text) {
    const std::string dir = bench.SettingsRoot() + "Profiles/";
    bench.Run({"mkdir", "-p", dir});
    WineBench::WriteFile(dir + "1280x720@23.976", text);
  }
  std::string Script() { return WineBench::ReadFile(bench.SettingsRoot() + "AVS/ffdShow.avs"); }
  bool WaitImport(const std::string& journal, const std::string& result) {
    return bench.WaitFor([&] { return LastImport(journal).Get("result") == result; }, 20000);
  }
  // Starts the manager and a 1280x720 video at 23.976 fps; returns the decoder's journal once the video
  // plays and the decoder has run the generated script.
  std::string PlayVideo(const std::string& name) {
    Manager();
    const std::string j = Emulator(name, {"--size", "1280x720", "--rate", "23.976"});
    EXPECT_TRUE(bench.WaitLog("===== Воспроизведение", 30000)) << bench.Log();
    EXPECT_TRUE(WaitImport(j, "ok")) << bench.Log();
    return j;
  }
};

TEST_F(ScriptGenE2E, APlayedVideoGetsAnMVToolsScriptThatTheDecoderRuns) {
  Settings("", "DropEven=0\r\n");
  OnlyProfile(Profile("ZirFlow2_Std"));
  const std::string j = PlayVideo("mvtools");
  if (HasFailure()) return;

  const std::string script = Script();
  EXPECT_NE(script.find("\r\nffdShow_source()\r\nsuper = MSuper(last, pel=2)\r\n"), std::string::npos) << script;
  EXPECT_NE(script.find("MFlowFps(last, super, bv, fv, num=FramerateNumerator(last)*2, "
                        "den=FramerateDenominator(last)*1, mask=2, ml=100, blend=true)\r\n"),
            std::string::npos)
      << script;
  EXPECT_EQ(script.find("LoadPlugin"), std::string::npos);
  const auto chain = LastImport(j);
  EXPECT_EQ(chain.Get("check"), "ok") << chain.Get("error");
  // The player's avisynth.dll names itself AviSynth+ in its version resource: the command is told "avs+"
  // and the chain runs on the engine's threads.
  EXPECT_NE(script.substr(0, script.find('\r')).find(", avs+ x86"), std::string::npos) << script;
  EXPECT_EQ(chain.Get("calls"),
            "ffdShow_source,MSuper,MAnalyse,MFlowFps,FramerateNumerator,FramerateDenominator,Prefetch");
  EXPECT_FALSE(WineBench::Exists(bench.SettingsRoot() + "Logs/AVSError.txt"));
  EXPECT_EQ(bench.Log().find("Ошибка скрипта"), std::string::npos) << bench.Log();
}

TEST_F(ScriptGenE2E, PlugInsInThePluginsFolderAreLoadedInstead) {
  Settings("ExThreads=3\r\n");
  OnlyProfile(Profile("ZirFlow2_Std"));
  WineBench::WriteFile(bench.Dist() + "/Plugins/zirflow2.dll", "MZ not a real module");
  const std::string j = PlayVideo("plugin");
  if (HasFailure()) return;

  const std::string script = Script();
  EXPECT_NE(script.find("LoadPlugin(\"" + WineBench::WinPath(bench.Dist()) + "\\Plugins\\zirflow2.dll\")\r\n"),
            std::string::npos)
      << script;
  EXPECT_NE(script.find("ZRSmoothFps(last, num=2, den=1, threads=3, gpu=false, method=\"ZirFlow2_Std\", algo=13,"),
            std::string::npos)
      << script;
  EXPECT_EQ(script.find("MFlowFps"), std::string::npos);
  const auto chain = LastImport(j);
  EXPECT_EQ(chain.Get("check"), "ok") << chain.Get("error");
  EXPECT_NE(ToLowerAscii(chain.Get("plugins")).find("plugins\\zirflow2.dll"), std::string::npos);
}

TEST_F(ScriptGenE2E, AGeneratorFailureReachesTheErrorFileAndTheFailedState) {
  Settings("");
  // "ZIRFlow" is kept by the manager's check (a method caption mentions it), but it is no parameter.
  OnlyProfile(Profile("ZirFlow2_Std", "ZIRFlow=1\r\n"));
  Manager();
  const std::string j = Emulator("failure", {"--size", "1280x720", "--rate", "23.976"});
  // The generator's line, taken from Logs\WSFError.txt and reported (silently: logged).
  EXPECT_TRUE(bench.WaitLog("zirgen: profile: unknown parameter ZIRFlow", 30000)) << bench.Log();
  EXPECT_TRUE(bench.WaitFor([&] { return WasShown(j, "color=#FF0000"); }, 10000));
  EXPECT_FALSE(WineBench::Exists(bench.SettingsRoot() + "AVS/ffdShow.avs"));
  ASSERT_TRUE(WaitImport(j, "error"));
  EXPECT_NE(LastImport(j).Get("error").find("couldn't open"), std::string::npos);
}

// The command run by hand, as the manager's runner does it: the line on standard error, a non-zero exit.
TEST_F(ScriptGenE2E, TheCommandReportsOnStandardErrorWhenRunDirectly) {
  const std::string root = bench.SettingsRoot();
  bench.Run({"mkdir", "-p", root + "Settings", root + "AVS", root + "Profiles"});
  WineBench::WriteFile(root + "Settings/MediaInfo.ini",
                       "[main]\r\nFileName=a.mkv\r\nFilePath=C:\\\r\nXish=1280\r\nYish=720\r\nAutoCrop=\r\n"
                       "CropParams=0:0:0:0\r\nCBHWidth=1280\r\nCBHHeight=720\r\nResWidth=1280\r\nResHeight=720\r\n"
                       "WithZuvadavovadWidth=1280\r\nWithZuvadavovadHeight=720\r\nFPS=25\r\nnum=2\r\nden=1\r\n"
                       "frameorder=\r\nFres=50\r\nExAspect=0\r\nNewAspect=0\r\nMonWidth=0\r\nMonHeight=0\r\n"
                       "MonFreq=60\r\nMonFreqD3D=0\r\nOptProfile=720x576@25\r\nLightsZoom=0");
  const std::string winRoot = WineBench::WinPath(root);
  RunResult r = bench.Wine({"cmd", "/c", WineBench::WinPath(bench.Dist() + "/ZIRMgr.cmd"), "play", winRoot, "avs", "x86"});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.out.find("zirgen: profile 720x576@25 not found"), std::string::npos) << r.out;
  EXPECT_FALSE(WineBench::Exists(root + "AVS/ffdShow.avs"));

  WineBench::WriteFile(root + "Profiles/720x576@25", Profile("ZirFlow2_ByBlock"));
  r = bench.Wine({"cmd", "/c", WineBench::WinPath(bench.Dist() + "/ZIRMgr.cmd"), "play", winRoot, "avs", "x86"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(Script().find("MBlockFps(last, super, bv, fv,"), std::string::npos) << Script();
}

// zirassist.dll, loaded by path with its functions by plain name, as the manager does.
TEST_F(ScriptGenE2E, TheBenchmarkLibraryAnswersItsFourCalls) {
  const RunResult r = bench.Wine({WineBench::WinPath(bench.TestBin() + "/assist_probe.exe"),
                                  WineBench::WinPath(bench.Dist() + "/zirassist.dll"), "3"});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  std::istringstream in(r.out);
  std::string line;
  int devices = -1, scores = 0, nameLines = 0;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string what;
    l >> what;
    if (what == "openCLQueryDevice") l >> devices;
    if (what == "oclGetDeviceName") ++nameLines;
    if (what == "oclGetDeviceName-out-of-range") {
      int id = 0;
      l >> id;
      EXPECT_EQ(id, -1) << line;
    }
    if (what == "zirQuickTestGPU-unknown") {
      int score = 1;
      l >> score;
      EXPECT_EQ(score, 0);
    }
    if (what == "zirQuickTest") {
      int score = 0;
      l >> score;
      EXPECT_GT(score, 0) << line;
      ++scores;
    }
  }
  EXPECT_GE(devices, 0) << r.out;  // no OpenCL.dll in the bench: 0
  EXPECT_EQ(nameLines, devices);
  EXPECT_EQ(scores, 3) << r.out;
}

}  // namespace
}  // namespace zir::e2e
