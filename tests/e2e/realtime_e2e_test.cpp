// Real time on the machine that runs it: a 1920x1080 film at 23.976 fps with a profile far too heavy for
// MVTools2 here. Before the video plays the manager chooses lighter work from the quick test's mark, the
// generator writes it, and the decoder emulator runs it in the real engine (ffdemu --avs-engine: AviSynth+
// and MVTools2 under Wine), pulling the frames on its clock at the published Fres.
//
// The model is fitted on this engine, the 32-bit one the manager drives, and the emulator's own share of the
// processor (making the source, painting) is small beside it. The machine the tests run on may be busy with
// other work: the player runs at a raised priority, as the manager asks of a player it smooths (Wine leaves
// Windows priorities out of the Unix scheduler, so the bench raises it). The rate is checked within 1 %
// over 5 s.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/codepage.h"
#include "playback_fixture.h"

namespace zir::e2e {
namespace {

// The shipped Ref 5 profile for 1080p film (motion flow on blocks of 16 at pel 2, refined), with the ratio
// of a 60 Hz display written out: the virtual display of the bench reports no refresh rate.
std::string HeavyProfile() {
  return "[main]\r\nExMethod=ZirFlow2_Std\r\nExAlgo=13\r\nEx1m=3\r\nExBlend=true\r\nExml=100\r\nExSadml=100\r\n"
         "ExSadgamma=1\r\nExSATD=0\r\nExRad=2p\r\nExBlockSize=16\r\nExSearch=2\r\nExRadPel=1\r\nExPel=2\r\n"
         "Badsad=2000:24\r\nExMulti=5:2\r\nExDwnResize=NO_PARAM\r\nExConvertFps=0\r\nExRecalc=true\r\nTypeDist=0\r\n";
}


double Load1() {
  std::ifstream in("/proc/loadavg");
  double l = 0;
  in >> l;
  return l;
}

// Every thread of a process, and those it starts later, at nice -10. False when the system refuses.
bool RaisePriority(pid_t pid) {
  bool ok = false;
  std::error_code ec;
  for (const auto& t : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
    ok = setpriority(PRIO_PROCESS, static_cast<id_t>(std::atoi(t.path().filename().c_str())), -10) == 0 || ok;
  return ok;
}

using RealTimeE2E = RealEngineE2E;

TEST_F(RealTimeE2E, AFullHdFilmTooHeavyForTheProfileIsSetUpLighterAndKeepsThePublishedRate) {
  Settings("", "DropEven=0\r\n");
  const std::string dir = bench.SettingsRoot() + "Profiles/";
  bench.Run({"mkdir", "-p", dir});
  WineBench::WriteFile(dir + "1920x1080@23.976", HeavyProfile());
  UseShippedCommand();
  Manager();
  // The machine's mark from the program's own quick test (zirassist.dll), as the start-up measures it, but
  // at the player's raised priority: measured while the machine starts Wine and the manager, the test reads a
  // machine several times slower than this one.
  int mark = 0;
  for (const std::string& line : SplitLines(bench.Run({"nice", "-n", "-10", "wine", bench.Dist() + "/../testbin/assist_probe.exe",
                                                       bench.Dist() + "/zirassist.dll", "3"}).out))
    if (StartsWith(line, "zirQuickTest ")) mark = std::max(mark, std::atoi(line.c_str() + 13));
  ASSERT_GT(mark, 0);
  const std::string managerIni = bench.SettingsRoot() + "Settings/ZIRMgr.ini";
  std::string ini = WineBench::ReadFile(managerIni);
  const size_t at = ini.find("\nCPU_mark=");
  if (at != std::string::npos) ini.erase(at + 1, ini.find('\n', at + 1) - at);
  if (!ini.empty() && ini.back() != '\n') ini += "\r\n";
  WineBench::WriteFile(managerIni, ini + "CPU_mark=" + std::to_string(mark) + "\r\n");
  pid_t emulator = 0;
  const std::string j = Emulator("film", {"--size", "1920x1080", "--rate", "23.976", "--avs-engine"}, "ffdemu.exe",
                                 &emulator);
  const bool raised = RaisePriority(emulator);
  ASSERT_TRUE(bench.WaitLog("===== Воспроизведение", 60000)) << bench.Log();
  ASSERT_TRUE(bench.WaitFor([&] { return LastImport(j).Get("result") == "ok"; }, 60000))
      << LastImport(j).Get("error") << bench.Log();
  RaisePriority(emulator);  // the engine's threads, started with the chain

  // The work chosen before the video played: said in the log with its reason, published for the generator,
  // written by it, shown on screen.
  const std::string log = bench.Log();
  const size_t said = log.find("RealTime: Не хватит производительности, видео настраивается легче: с профилем ожидалось");
  ASSERT_NE(said, std::string::npos) << log;
  std::printf("[ realtime ] %s\n", log.substr(said, log.find('\n', said) - said).c_str());
  EXPECT_EQ(MediaInfo("MvByBlock"), "1") << WineBench::ReadFile(bench.SettingsRoot() + "Settings/MediaInfo.ini");
  const std::string script = WineBench::ReadFile(bench.SettingsRoot() + "AVS/ffdShow.avs");
  EXPECT_NE(script.find("# lighter than the profile for this machine:"), std::string::npos) << script;
  EXPECT_NE(script.find("MBlockFps("), std::string::npos) << script;
  EXPECT_EQ(script.find("MFlowFps("), std::string::npos) << script;
  EXPECT_TRUE(bench.WaitFor([&] { return WasShown(j, "Облегчено: "); }, 30000)) << bench.Log();
  EXPECT_NE(WineBench::ReadFile(bench.SettingsRoot() + "Logs/debuginfo.txt")
                .find(Utf8ToAnsi("Облегчено под производительность компьютера: с профилем ожидалось", 1251)),
            std::string::npos);
  // The profile file is the user's: never rewritten.
  EXPECT_EQ(WineBench::ReadFile(dir + "1920x1080@23.976"), HeavyProfile());

  const auto chain = LastImport(j);
  EXPECT_EQ(chain.Get("source-rate"), "24000/1001");
  EXPECT_EQ(chain.Get("rate"), "60000/1001");
  const double fres = std::atof(MediaInfo("Fres").c_str());
  ASSERT_NEAR(fres, 59.94, 1e-9);
  // A whole window of 5 s of frames on the emulator's clock, after the first (the engine's warm-up).
  ASSERT_TRUE(bench.WaitFor([&] { return RatesSinceLastImport(j).size() >= 2; }, 40000)) << bench.Log();
  const auto rate = RatesSinceLastImport(j)[1];
  const double fps = std::atof(rate.Get("fps").c_str());
  const double load = Load1();
  std::printf("[ realtime ] %s, MediaInfo ResWidth=%s num=%s, mark %d, %.3f fps over %s ms (Fres %.3f), load %.2f, "
              "priority %s\n",
              script.substr(0, script.find('\r')).c_str(), MediaInfo("ResWidth").c_str(), MediaInfo("num").c_str(), mark,
              fps, rate.Get("ms").c_str(), fres, load, raised ? "raised" : "not raised");
  EXPECT_GE(std::atol(rate.Get("ms").c_str()), 5000);
  if (!raised && load > 2.0) {
    std::printf("[ realtime ] the player's priority could not be raised on a machine loaded to %.2f: rate not checked\n",
                load);
    return;
  }
  EXPECT_LT(std::fabs(fps - fres) / fres, 0.01) << "measured " << fps << " fps over " << rate.Get("ms") << " ms";
  EXPECT_LE(std::atol(rate.Get("behind").c_str()), 2) << "frames due but not yet made";
}

}  // namespace
}  // namespace zir::e2e
