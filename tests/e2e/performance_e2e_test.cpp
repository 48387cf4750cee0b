// The performance index under Wine: a decoder that delivers frames at half speed, the on-screen warning
// about the ZIR index, the period block a pause leaves in the log, and the performance window.
#include <cstdlib>

#include "playback_fixture.h"

namespace zir::e2e {
namespace {

class PerformanceE2E : public WindowsE2E {
 protected:
  void Emu(const std::string& journal, const std::string& command) {
    bench.Robot({"emu", command, "--pid", EmuPid(journal)});
  }
  std::string ShownTexts(const std::string& journal) {
    std::string out = "\non screen:";
    for (const auto& e : Shown(journal)) out += "\n  " + e.Get("text");
    return out;
  }
};

TEST_F(PerformanceE2E, HalfSpeedWarnsAboutTheIndexAndAPauseLeavesThePeriodInTheLog) {
  Settings("", "Index&CPUControl=1\r\nF5Left=40\r\nF5Top=40\r\nF5Alfa=0\r\n");
  const pid_t pid = Manager();
  const std::string j = Emulator("slow", {"--file", "C:\\Videos\\slow.mkv", "--size", "1280x720", "--rate", "24"});
  ASSERT_TRUE(bench.WaitLog("===== Воспроизведение\r\n", 40000)) << bench.Log();

  // The decoder falls to half the rate; the vote warns after six slow samples of ten.
  Emu(j, "deliver 0.5");
  ASSERT_TRUE(bench.WaitFor([&] { return WasShown(j, "ZIR-индекс=0."); }, 40000)) << ShownTexts(j) << bench.Log();
  // AutoLighten is off by default: the warning alone, the video is not set up again.
  EXPECT_EQ(bench.Log().find("AutoLighten"), std::string::npos) << bench.Log();

  // The pause ends the measuring period: its figures go into the log.
  Emu(j, "pause");
  ASSERT_TRUE(bench.WaitLog("Показатели производительности:", 30000)) << bench.Log();
  const std::string log = bench.Log();
  const size_t block = log.find("Показатели производительности:");
  EXPECT_NE(log.find("Загрузка ЦП ", block), std::string::npos) << log.substr(block);
  EXPECT_NE(log.find("Длительность: 0:", block), std::string::npos) << log.substr(block);
  EXPECT_NE(log.find("Исп. памяти ", block), std::string::npos) << log.substr(block);

  // The performance window with the history of this video.
  EXPECT_EQ(ManagerCommand("perfwindow"), "ok 1");
  ASSERT_EQ(bench.Robot({"wait", "--class", "ZirPerformanceWindow", "--visible", "--timeout", "10000"}).exitCode, 0);
  sleep(2);
  const char* shots = std::getenv("ZIR_SCREENSHOT_DIR");
  const std::string shot = std::string(shots ? shots : tmp.c_str()) + "/performance.png";
  EXPECT_EQ(bench.Run({"import", "-window", "root", "-crop", "720x760+20+10", "+repage", shot}, 30000).exitCode, 0);

  CloseManager(pid);
  // The window's place is kept for the next time.
  const std::string ini = WineBench::ReadFile(bench.SettingsRoot() + "Settings/ZIRMgr.ini");
  EXPECT_NE(ini.find("F5MiniMode=0"), std::string::npos) << ini;
}

TEST_F(PerformanceE2E, APlayerWhoseMemoryGrowsGetsItsScriptRestartedOnce) {
  // A guard that fires once the player has taken a twentieth of the free address space past its baseline.
  Settings("", "ReloadAVSFactor=0.95\r\n");
  const pid_t pid = Manager();
  const std::string j = Emulator("leak", {"--file", "C:\\Videos\\leak.mkv", "--size", "1280x720", "--rate", "24"});
  ASSERT_TRUE(bench.WaitLog("===== Воспроизведение\r\n", 40000)) << bench.Log();
  // The baseline: the most stable memory of the first seconds.
  sleep(10);
  EXPECT_EQ(bench.Log().find("Обнаружен рост памяти"), std::string::npos) << bench.Log();
  // The script is reloaded through a new main wrapper; the filter is not switched off for it.
  auto count = [&](bool wrapper) {
    size_t n = 0;
    for (const auto& e : Journal(j)) {
      if (wrapper) n += e.kind == "copydata" && e.Get("name") == "puttext" && e.Get("param") == "1254" &&
                        e.Get("text").find("AVS\\ffdshow.avs") != std::string::npos;
      else n += e.kind == "remote" && e.Get("name") == "set" && e.Get("param") == "1251" && e.Get("arg") == "0";
    }
    return n;
  };
  const size_t wrappers = count(true), filterOffs = count(false);
  Emu(j, "grow 400");
  ASSERT_TRUE(bench.WaitLog("Обнаружен рост памяти, используемой плеером", 30000)) << bench.Log();
  EXPECT_TRUE(bench.WaitFor([&] { return count(true) > wrappers; }, 5000)) << WineBench::ReadFile(j);
  EXPECT_EQ(count(false), filterOffs) << WineBench::ReadFile(j);
  // Growing on does not restart it again for this video.
  Emu(j, "grow 100");
  sleep(10);
  const std::string log = bench.Log();
  EXPECT_EQ(Count(log, "Обнаружен рост памяти, используемой плеером"), 1u) << log;
  CloseManager(pid);
}

// With AutoLighten the half-speed video is set up again with a smaller frame (the profiles stay as they
// are); the default (off) is covered above: the warning alone, no new set-up.
TEST_F(PerformanceE2E, WithAutoLightenASlowVideoIsSetUpAgainLighter) {
  Settings("", "Index&CPUControl=1\r\nAutoLighten=1\r\n");
  const pid_t pid = Manager();
  const std::string profilesBefore = bench.Run({"sh", "-c", "cd '" + bench.SettingsRoot() + "Profiles' && cat *"}).out;
  const std::string j = Emulator("heavy", {"--file", "C:\\Videos\\heavy.mkv", "--size", "1280x720", "--rate", "24"});
  ASSERT_TRUE(bench.WaitLog("===== Воспроизведение\r\n", 40000)) << bench.Log();
  auto mainScripts = [&] {
    size_t n = 0;
    for (const auto& e : Journal(j))
      if (e.kind == "copydata" && e.Get("name") == "puttext" && e.Get("text").find("ffdshow.avs") != std::string::npos) ++n;
    return n;
  };
  const size_t before = mainScripts();
  ASSERT_GE(before, 1u);

  Emu(j, "deliver 0.5");
  ASSERT_TRUE(bench.WaitLog("AutoLighten: Не хватает производительности, видео настраивается легче: 960x544", 60000))
      << bench.Log();
  // Set up again: a new main script for the decoder and the smaller frame for the script generator.
  ASSERT_TRUE(bench.WaitFor([&] { return mainScripts() > before; }, 40000)) << bench.Log();
  ASSERT_TRUE(bench.WaitFor(
      [&] {
        const std::string media = WineBench::ReadFile(bench.SettingsRoot() + "Settings/MediaInfo.ini");
        // The half speed goes on, so the next step (half the frame) may follow soon after.
        return media.find("ResWidth=960\r\nResHeight=544") != std::string::npos ||
               media.find("ResWidth=640\r\nResHeight=360") != std::string::npos;
      },
      20000))
      << WineBench::ReadFile(bench.SettingsRoot() + "Settings/MediaInfo.ini");
  EXPECT_TRUE(WasShown(j, "видео настраивается легче: 960x544")) << ShownTexts(j);
  const std::string after = bench.Run({"sh", "-c", "cd '" + bench.SettingsRoot() + "Profiles' && cat *"}).out;
  EXPECT_EQ(after, profilesBefore);  // the user's profiles are never written
  CloseManager(pid);
}

}  // namespace
}  // namespace zir::e2e
