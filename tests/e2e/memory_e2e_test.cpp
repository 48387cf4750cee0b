// The manager's memory under Wine: the refresh measurement runs in a short-lived process of its own, so a
// video played and closed leaves the tray program about as large as it was before the video.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "playback_fixture.h"

namespace zir::e2e {
namespace {

const char kWaiting[] = "===== Ожидание появления ffdshow video\r\n";

class MemoryE2E : public PlaybackE2E {
 protected:
  static std::string ProcFile(const std::string& pid, const std::string& name) {
    std::ifstream in("/proc/" + pid + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The resident memory of the manager's Wine process in kB (what Windows reports as its working set
  // there), found by its image name in this bench's prefix; the measuring process has the same image and
  // is counted apart by its switch.
  long ManagerKb(int* measuring = nullptr) {
    long kb = -1;
    if (measuring) *measuring = 0;
    DIR* d = opendir("/proc");
    if (!d) return -1;
    while (dirent* e = readdir(d)) {
      const std::string pid = e->d_name;
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      if (ProcFile(pid, "comm") != "ZIRMgr.exe\n") continue;
      std::string env = ProcFile(pid, "environ");
      if (env.find(std::string("WINEPREFIX=") + bench.Prefix() + '\0') == std::string::npos) continue;
      std::string cmd = ProcFile(pid, "cmdline");
      for (char& c : cmd)
        if (c == '\0') c = ' ';
      if (cmd.find("/MeasureRefresh") != std::string::npos) {
        if (measuring) ++*measuring;
        continue;
      }
      const std::string status = ProcFile(pid, "status");
      const size_t at = status.find("VmRSS:");
      if (at != std::string::npos) kb = std::atol(status.c_str() + at + 6);
    }
    closedir(d);
    return kb;
  }
  void Emu(const std::string& journal, const std::string& command) {
    bench.Robot({"emu", command, "--pid", EmuPid(journal)});
  }
  // The decoder given the main wrapper script (as a set parameter or a put text).
  size_t MainWrappers(const std::string& journal) {
    size_t n = 0;
    for (const auto& e : Journal(journal)) {
      const bool set = e.kind == "remote" && e.Get("name") == "set" && e.Get("arg") == "AVS\\ffdshow.avs";
      const bool text = e.kind == "copydata" && e.Get("name") == "puttext" &&
                        e.Get("text").find("AVS\\ffdshow.avs") != std::string::npos;
      if ((set || text) && e.Get("param") == "1254") ++n;
    }
    return n;
  }
};

TEST_F(MemoryE2E, AVideoPlayedAndClosedLeavesTheManagerAsLargeAsBeforeWithTheRefreshMeasured) {
  Settings("");
  const pid_t pid = Manager();
  // The only monitor is measured while the manager waits: the measuring process comes and goes.
  int measuring = 0;
  EXPECT_TRUE(bench.WaitFor(
      [&] {
        ManagerKb(&measuring);
        return measuring == 0;
      },
      15000));
  usleep(2000 * 1000);  // start-up's last allocations settle
  const long before = ManagerKb();
  ASSERT_GT(before, 0) << "no manager process found";

  const std::string j = Emulator("memory", {"--file", "C:\\Videos\\memory.mkv", "--duration", "600"});
  ASSERT_TRUE(bench.WaitFor([&] { return MainWrappers(j) >= 1; }, 30000)) << bench.Log();
  ASSERT_TRUE(bench.WaitLog("===== Воспроизведение", 10000)) << bench.Log();
  usleep(1500 * 1000);
  const long playing = ManagerKb();

  // The refresh is measured and logged as before, with the system's exact rate where it states one.
  std::string log = bench.Log();
  const size_t refined = log.find("уточнение параметров монитора: Display#");
  ASSERT_NE(refined, std::string::npos) << log;
  EXPECT_NE(log.find(" x VBlank "), std::string::npos) << log;
  EXPECT_EQ(log.find("частота обновления не измерена"), std::string::npos) << log;
  const std::string ini = WineBench::ReadFile(bench.SettingsRoot() + "Settings/MediaInfo.ini");
  EXPECT_EQ(ini.find("\r\nMonFreqD3D=0\r\n"), std::string::npos) << ini;

  Emu(j, "close");
  ASSERT_TRUE(bench.WaitFor([&] { return Count(bench.Log(), kWaiting) >= 2; }, 15000)) << bench.Log();
  usleep(3000 * 1000);
  const long after = ManagerKb();
  std::cout << "[ memory ] manager working set: before the video " << before << " kB, playing " << playing
            << " kB, after it " << after << " kB\n";
  log = bench.Log();
  std::cout << "[ memory ] " << log.substr(refined, log.find('\r', refined) - refined) << "\n";
  RecordProperty("before_kb", static_cast<int>(before));
  RecordProperty("after_kb", static_cast<int>(after));
  EXPECT_LE(after, before + 2048) << "the video left the manager larger";
  EXPECT_EQ(Count(log, "уточнение параметров монитора:"), 1u) << "measured twice";
  CloseManager(pid);
}

}  // namespace
}  // namespace zir::e2e
