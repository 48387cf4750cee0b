// The interpolation engine's pipe under Wine: the decoder emulator serves it as the engine would (frame and
// crop reports while its AviSynth filter runs; every record it receives journalled), the real ZIRMgr.exe
// reads it, accepts the crop and sets the video up again. Stereo layout and edge light beside it.
#include <cstdlib>
#include <iostream>

#include "playback_fixture.h"

namespace zir::e2e {
namespace {

class CropE2E : public PlaybackE2E {
 protected:
  void SetUp() override {
    PlaybackE2E::SetUp();
    if (IsSkipped()) return;
    bench.RegAdd("HKCU\\Software\\Wine\\X11 Driver", "Managed", "REG_SZ", "N");
    // Each run of "play" leaves a line, so a second run shows.
    PlayCommand("@echo off\r\necho ffdShow_source()>\"%~2AVS\\ffdShow.avs\"\r\necho play>>\"%~2Logs\\play-runs.txt\"\r\n");
  }
  // settings.ini with auto-crop switched on or off (the fixture seeds it off).
  void CropSettings(bool autoCrop, const std::string& lines = "", const std::string& managerLines = "") {
    Settings(lines, managerLines);
    const std::string path = bench.SettingsRoot() + "Settings/settings.ini";
    WineBench::WriteFile(path, ReplaceAll(WineBench::ReadFile(path), "AutoCrop=0", autoCrop ? "AutoCrop=1" : "AutoCrop=0"));
  }
  void Emu(const std::string& journal, const std::string& command) {
    bench.Robot({"emu", command, "--pid", EmuPid(journal)});
  }
  std::vector<emu::JournalEntry> Received(const std::string& journal, const std::string& cmd) {
    std::vector<emu::JournalEntry> out;
    for (const auto& e : Journal(journal))
      if (e.kind == "pipe" && e.Get("name") == "received" && e.Get("cmd") == cmd) out.push_back(e);
    return out;
  }
  size_t PipeEvents(const std::string& journal, const std::string& state) {
    size_t n = 0;
    for (const auto& e : Journal(journal))
      if (e.Get("what") == "engine-pipe" && e.Get("state") == state) ++n;
    return n;
  }
  size_t PlayRuns() { return Count(WineBench::ReadFile(bench.SettingsRoot() + "Logs/play-runs.txt"), "play"); }
  std::string Dump(const std::string& journal) {
    std::string out = "\njournal:";
    for (const auto& e : Journal(journal))
      if (e.kind != "remote") {
        out += "\n  " + e.kind;
        for (const auto& f : e.fields) out += " " + f.first + "=" + f.second.substr(0, 120);
      }
    return out + "\nMediaInfo.ini:\n" + MediaInfo() + "\nlog:\n" + bench.Log();
  }
};

TEST_F(CropE2E, BlackBarsReportedByTheEngineAreCroppedAndTheVideoSetUpAgain) {
  // A machine fast enough for the 1080p profile as it stands: the engine's bars are measured on the frame it
  // is given, and a frame made smaller for a slow machine would scale them.
  setenv("ZIR_TEST_CPU_MARK", "100000", 1);
  CropSettings(true);
  pid_t pid = Manager();
  const std::string j = Emulator("bars", {"--file", "C:\\Videos\\film.mkv", "--size", "1920x1080", "--rate", "25",
                                          "--engine-pipe", "--black-bars", "140:140"});
  ASSERT_TRUE(bench.WaitFor([&] { return !Received(j, "3").empty(); }, 60000)) << Dump(j);
  EXPECT_EQ(Received(j, "3")[0].Get("n"), "0");
  EXPECT_GE(PipeEvents(j, "reporting"), 1u);
  // The accepted crop is rounded up to CropMultipleOf (8): 140 becomes 144.
  ASSERT_TRUE(bench.WaitFor([&] { return MediaInfo().find("CropParams=0:144:0:144") != std::string::npos; }, 20000))
      << Dump(j);
  EXPECT_NE(MediaInfo().find("AutoCrop=0:144:0:144"), std::string::npos) << Dump(j);
  EXPECT_TRUE(bench.WaitFor([&] { return PlayRuns() >= 2; }, 20000)) << "play ran " << PlayRuns() << Dump(j);
  EXPECT_TRUE(bench.WaitLog("crop detected: 0 140 0 140", 5000)) << bench.Log();
  // One acceptance per decoder window: the reports go on, the command does not come again.
  bench.WaitFor([] { return false; }, 3000);
  EXPECT_EQ(Received(j, "3").size(), 1u) << Dump(j);
  Emu(j, "close");
  CloseManager(pid);
}

TEST_F(CropE2E, AHalfSideBySideFileNameSetsStereoModeThreeAndTheOsdShowsInBothViews) {
  CropSettings(false);
  pid_t pid = Manager();
  const std::string j = Emulator("sbs", {"--file", "C:\\Videos\\movie.h-sbs.mkv", "--size", "1920x1080", "--rate", "25"});
  const std::string settings = bench.SettingsRoot() + "Settings/settings.ini";
  ASSERT_TRUE(bench.WaitFor([&] { return WineBench::ReadFile(settings).find("StereoMode=3") != std::string::npos; },
                            60000))
      << WineBench::ReadFile(settings) << Dump(j);
  EXPECT_TRUE(bench.WaitLog("### CorrectStereoModeByAppAndFilename: movie.h-sbs.mkv", 5000)) << bench.Log();
  // Each on-screen text goes to the left view and again, further right, to the right one.
  auto twice = [&] {
    const auto shown = Shown(j);
    for (size_t i = 0; i + 1 < shown.size(); ++i)
      if (shown[i].Get("text") == shown[i + 1].Get("text") && shown[i].Get("y") == shown[i + 1].Get("y") &&
          std::atoi(shown[i + 1].Get("x").c_str()) > std::atoi(shown[i].Get("x").c_str()))
        return true;
    return false;
  };
  EXPECT_TRUE(bench.WaitFor(twice, 30000)) << Dump(j);
  // Mode 3 crops and sizes one view: half the frame's width.
  // MediaInfo.ini is rewritten whole at each publication, so a read can meet it empty: wait for the key.
  EXPECT_TRUE(bench.WaitFor([&] { return MediaInfo().find("CBHWidth=960") != std::string::npos; }, 10000))
      << MediaInfo();
  Emu(j, "close");
  CloseManager(pid);
}

TEST_F(CropE2E, AKilledEngineIsLoggedAndTheManagerConnectsAgain) {
  CropSettings(false);
  pid_t pid = Manager();
  const std::string j = Emulator("kill", {"--file", "C:\\Videos\\clip.mkv", "--size", "1280x720", "--rate", "25",
                                          "--engine-pipe"});
  ASSERT_TRUE(bench.WaitFor([&] { return PipeEvents(j, "connected") >= 1 && PipeEvents(j, "reporting") >= 1; }, 60000))
      << Dump(j);
  ASSERT_TRUE(bench.WaitLog("PipePoll: connected to the engine", 20000)) << bench.Log();
  Emu(j, "pipe kill");
  ASSERT_TRUE(bench.WaitFor([&] { return PipeEvents(j, "killed") >= 1; }, 20000)) << Dump(j);
  EXPECT_TRUE(bench.WaitLog("PipePoll: the engine's pipe", 30000)) << bench.Log();
  EXPECT_TRUE(bench.WaitFor([&] { return PipeEvents(j, "connected") >= 2; }, 30000)) << Dump(j);
  EXPECT_TRUE(bench.WaitFor([&] { return Count(bench.Log(), "PipePoll: connected to the engine") >= 2; }, 30000))
      << bench.Log();
  Emu(j, "close");
  CloseManager(pid);
}

TEST_F(CropE2E, MonitorLightOnAWideFrameFillsTheFullHdScreen) {
  CropSettings(false, "Zuvadavovad=MON\r\n");
  pid_t pid = Manager();
  const std::string j = Emulator("mon", {"--file", "C:\\Videos\\wide.mkv", "--size", "1920x800", "--rate", "25"});
  ASSERT_TRUE(bench.WaitFor([&] { return MediaInfo().find("WithZuvadavovadWidth=") != std::string::npos; }, 60000))
      << Dump(j);
  const std::string ini = MediaInfo();
  // The monitor table knows the 1920 x 1080 screen of the bench's display.
  EXPECT_NE(ini.find("MonWidth=1920"), std::string::npos) << ini;
  EXPECT_NE(ini.find("MonHeight=1080"), std::string::npos) << ini;
  EXPECT_NE(ini.find("WithZuvadavovadWidth=1920"), std::string::npos) << ini;
  EXPECT_NE(ini.find("WithZuvadavovadHeight=1080"), std::string::npos) << ini;
  Emu(j, "close");
  CloseManager(pid);
}

}  // namespace
}  // namespace zir::e2e
