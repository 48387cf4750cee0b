// Timer3's watch under Wine: seeks, a long pause and a rate change during playback, the monitor's
// refresh and ReClock in the player, with the real ZIRMgr.exe beside the decoder emulator.
#include <cstdlib>
#include <iostream>

#include "filterchain/monitors.h"
#include "media/media_info.h"
#include "playback_fixture.h"

namespace zir::e2e {
namespace {

// Helpers for the Timer3 tests that poll the emulator's journal by decoder parameter, send
// commands to a running emulator, and edit the manager's ini files before it starts. A scenario
// usually calls Settings, Manager and PlayingVideo, then sends emulator commands and polls the log
// or the journal.
class WatchE2E : public PlaybackE2E {
 protected:
  // Sends one command through zirrobot's "emu" subcommand to the emulator whose pid belongs to
  // this journal. The robot's result is not checked, so tests confirm the effect by waiting on the
  // log or the journal.
  void Emu(const std::string& journal, const std::string& command) {
    bench.Robot({"emu", command, "--pid", EmuPid(journal)});
  }
  // Journal entries of the decoder's parameter `param` set to `value`, or the texts put into it.
  std::vector<emu::JournalEntry> Writes(const std::string& journal, int param, const std::string& value) {
    // Journal order is kept, so back() is the latest match.
    std::vector<emu::JournalEntry> out;
    for (const auto& e : Journal(journal)) {
      // A remote "set" matches only if its argument equals value exactly.
      const bool set = e.kind == "remote" && e.Get("name") == "set" && e.Get("arg") == value;
      // A "puttext" matches if its text merely contains value. So Writes(j, 1254,
      // "ffdShow_source()") also counts longer scripts that include that call.
      const bool text = e.kind == "copydata" && e.Get("name") == "puttext" &&
                        e.Get("text").find(value) != std::string::npos;
      if ((set || text) && e.Get("param") == std::to_string(param)) out.push_back(e);
    }
    return out;
  }
  // Counts the script texts put into parameter 1254 that contain AVS\ffdshow.avs. Tests read a
  // rise in this count as one more set-up of the video.
  size_t MainWrappers(const std::string& journal) { return Writes(journal, 1254, "AVS\\ffdshow.avs").size(); }
  // A video playing with smoothing on, and Timer3 watching it.
  std::string PlayingVideo(const std::string& name, std::vector<std::string> args = {}) {
    // The caller's arguments come first, then a file path named after the scenario and a 600 s
    // duration, for example C:\Videos\seek.mkv.
    args.insert(args.end(), {"--file", "C:\\Videos\\" + name + ".mkv", "--duration", "600"});
    const std::string j = Emulator(name, args);
    // EXPECT rather than ASSERT, so the journal name is still returned after a timeout and the
    // failure carries the log.
    EXPECT_TRUE(bench.WaitFor([&] { return MainWrappers(j) >= 1; }, 30000)) << bench.Log();
    EXPECT_TRUE(bench.WaitLog("===== Воспроизведение", 10000)) << bench.Log();
    usleep(1500 * 1000);
    return j;
  }
  // Gives -1 for an empty list. For example, LastMs(on) > LastMs(off) holds as soon as any "1"
  // write exists, even before any "0" write.
  int64_t LastMs(const std::vector<emu::JournalEntry>& v) { return v.empty() ? -1 : v.back().ms; }
  // Reads a path relative to the settings root, such as "Settings/MediaInfo.ini". A missing file
  // gives an empty string.
  std::string File(const std::string& rel) { return WineBench::ReadFile(bench.SettingsRoot() + rel); }
  // ZIRMgr.ini's monitor mode, set before the first start.
  void MonitorMode(int mode) {
    const std::string path = bench.SettingsRoot() + "Settings/ZIRMgr.ini";
    // Replaces only the literal "MonNum=0". If the file no longer holds that text, for example
    // after an earlier call, nothing changes.
    WineBench::WriteFile(path, ReplaceAll(WineBench::ReadFile(path), "MonNum=0", "MonNum=" + std::to_string(mode)));
  }
};

TEST_F(WatchE2E, ASeekBackSwitchesSmoothingOffAndOnAgainAfterTheDelay) {
  Settings("StopSmoothDelayOnRewind=2\r\n");
  Manager();
  // Playback starts at 120 s, so the seek to 10 s is a seek backward.
  const std::string j = PlayingVideo("seek", {"--start", "120"});
  Emu(j, "seek 10");
  ASSERT_TRUE(bench.WaitLog("===== перемотка назад 0:00:10 / 0:10:00", 5000)) << bench.Log();
  // Waits until the latest "1" write of 1251 comes after the latest "0" write. The test treats
  // these writes as smoothing off and on again.
  ASSERT_TRUE(bench.WaitFor([&] { return LastMs(Writes(j, 1251, "1")) > LastMs(Writes(j, 1251, "0")); }, 8000))
      << bench.Log();
  const int64_t off = LastMs(Writes(j, 1251, "0"));
  const int64_t on = LastMs(Writes(j, 1251, "1"));
  // The 2 s StopSmoothDelayOnRewind less 100 ms of slack. The 4000 ms bound below catches a resume
  // that waited much longer.
  EXPECT_GE(on - off, 1900) << "smoothing came back before the delay";
  EXPECT_LT(on - off, 4000);
  EXPECT_EQ(MainWrappers(j), 1u) << "a delayed seek does not issue the wrapper again";
}

TEST_F(WatchE2E, WithoutADelayASeekOnlyRewritesTheWrapper) {
  Settings("StopSmoothDelayOnRewind=0\r\n");
  Manager();
  const std::string j = PlayingVideo("rewrite", {"--start", "120"});
  // Taken before the seek, so any "0" write from the start of playback is not counted as the
  // seek's.
  const int64_t offBefore = LastMs(Writes(j, 1251, "0"));
  Emu(j, "seek 10");
  ASSERT_TRUE(bench.WaitLog("===== перемотка назад 0:00:10", 5000)) << bench.Log();
  ASSERT_TRUE(bench.WaitFor([&] { return MainWrappers(j) >= 2; }, 5000)) << bench.Log();
  // Gives a late "0" write half a second to reach the journal before it is ruled out.
  usleep(500 * 1000);
  EXPECT_EQ(LastMs(Writes(j, 1251, "0")), offBefore) << "smoothing was switched off";
  EXPECT_EQ(MainWrappers(j), 2u);
}

TEST_F(WatchE2E, ARateChangeDuringPlaybackSetsTheVideoUpAgain) {
  Settings("deltaFPS=1\r\n");
  Manager();
  const std::string j = PlayingVideo("rate", {"--rate", "23.976"});
  // Two steps, each longer than one averaging window (ten Timer3 ticks): the second is change #2.
  Emu(j, "rate 27");
  usleep(2000 * 1000);
  Emu(j, "rate 29.97");
  ASSERT_TRUE(bench.WaitLog("это изменение #", 10000)) << bench.Log();
  // Waits for the averaged rate to settle on the new 29.97 before expecting the second set-up.
  ASSERT_TRUE(bench.WaitLog("ffdShow-частота стабилизировалась: 29.97 fps.", 15000)) << bench.Log();
  ASSERT_TRUE(bench.WaitFor([&] { return MainWrappers(j) >= 2; }, 10000)) << bench.Log();
  // The CR LF on both sides make this an exact line match, so a line such as FPS=29.970 does not
  // match.
  EXPECT_NE(File("Settings/MediaInfo.ini").find("\r\nFPS=29.97\r\n"), std::string::npos) << File("Settings/MediaInfo.ini");
}

TEST_F(WatchE2E, ALongPauseGivesTheDecoderItsPlainSource) {
  Settings("DisableSmoothnessOnPauseDelay=10\r\n");
  Manager();
  const std::string j = PlayingVideo("pause");
  // Counted before the pause, so only plain-source texts written after it count.
  const size_t plain = Writes(j, 1254, "ffdShow_source()").size();
  Emu(j, "pause");
  ASSERT_TRUE(bench.WaitLog("===== Пауза", 10000)) << bench.Log();
  // Nothing before the delay; the plain source within a few seconds after it.
  usleep(6000 * 1000);
  EXPECT_EQ(Writes(j, 1254, "ffdShow_source()").size(), plain) << "dropped before the delay";
  ASSERT_TRUE(bench.WaitFor([&] { return Writes(j, 1254, "ffdShow_source()").size() > plain; }, 15000))
      << bench.Log();
}

TEST_F(WatchE2E, AFixedMonitorRateGoesIntoTheMediaParameters) {
  Settings("ExFixMonFPS=59.94\r\n");
  MonitorMode(2);
  Manager();
  PlayingVideo("fixed");
  const std::string ini = File("Settings/MediaInfo.ini");
  // With monitor mode 2, the fixed 59.94 gives the integer 59 for MonFreq and the full value for
  // MonFreqD3D.
  EXPECT_NE(ini.find("\r\nMonFreq=59\r\nMonFreqD3D=59.94\r\n"), std::string::npos) << ini;
  EXPECT_EQ(bench.Log().find("уточнение параметров монитора"), std::string::npos) << "a fixed rate is not measured";
}

TEST_F(WatchE2E, ThePlayersMonitorIsMeasuredWithinItsLimitAtTheFirstVideo) {
  Settings("");
  Manager();
  PlayingVideo("measured");
  const std::string log = bench.Log();
  const size_t at = log.find("уточнение параметров монитора: Display#");
  ASSERT_NE(at, std::string::npos) << log;
  // The time the measurement took: from the line before it to its own.
  const size_t begin = log.rfind("T1T: ", at);
  // Parses the timestamp at a line's start. For example, "0:01:02.345" gives
  // ((0*60+1)*60+2)*1000+345 = 62345 ms.
  auto msOf = [&](size_t lineStart) {
    int h = 0, m = 0, s = 0, ms = 0;
    std::sscanf(log.c_str() + lineStart, "%d:%d:%d.%d", &h, &m, &s, &ms);
    return ((h * 60 + m) * 60 + s) * 1000 + ms;
  };
  // If there is no newline before it, npos + 1 wraps to 0, which is the log's first line.
  const size_t lineOfBegin = log.rfind('\n', begin) + 1;
  const size_t lineOfAt = log.rfind('\n', at) + 1;
  const int took = msOf(lineOfAt) - msOf(lineOfBegin);
  std::cout << "[ monitors ] refresh measurement: " << took << " ms; " << log.substr(at, log.find('\r', at) - at)
            << "\n";
  RecordProperty("refresh_measure_ms", took);
  // Counting the blanks ends within its 4 s, whatever Direct3D's own start took.
  const size_t counted = log.find(" x VBlank ", at - 200);
  ASSERT_NE(counted, std::string::npos) << log;
  const size_t line = log.rfind("; ", counted);
  std::cout << "[ monitors ] " << log.substr(line + 2, log.find('\r', counted) - line - 2) << "\n";
  // " x VBlank " is 10 characters long, so atoi reads the number right after it: 4 s plus 100 ms
  // of slack.
  EXPECT_LE(std::atoi(log.c_str() + counted + 10), 4100);
  // The rate keeps its three decimals: the device left the process's floating point as it was.
  const std::string rate = log.substr(at, log.find('\r', at) - at);
  // Counts the '@' and everything after the last one. Nine characters at most, so a rate printed
  // with more digits fails.
  EXPECT_LE(rate.size() - rate.rfind('@'), 2u + 7u) << rate;
  const std::string ini = File("Settings/MediaInfo.ini");
  EXPECT_NE(ini.find("\r\nMonWidth="), std::string::npos);
  EXPECT_EQ(ini.find("\r\nMonFreqD3D=0\r\n"), std::string::npos) << ini;
}

TEST_F(WatchE2E, AReClockWindowInThePlayerGivesReClocksRateInTheReport) {
  Settings("ExFixMonFPS=60\r\n");
  MonitorMode(2);
  bench.RegAdd("HKCU\\Software\\ReClock\\Config", "AcceptedMediaSlowdownPCM", "REG_DWORD", "1");
  bench.RegAdd("HKCU\\Software\\ReClock\\Config", "AcceptedMediaSpeedupPCM", "REG_DWORD", "1");
  bench.RegAdd("HKCU\\Software\\ReClock\\Cache", "C:\\Videos\\old.mkv", "REG_SZ", "x");
  Manager();
  const std::string j = PlayingVideo("reclock", {"--reclock", "--rate", "23.976"});
  const std::string ini = File("Settings/MediaInfo.ini");
  const size_t at = ini.find("\r\nFres=");
  ASSERT_NE(at, std::string::npos) << ini;
  // "\r\nFres=" is 7 characters long, so atof starts at the value itself.
  const double fres = std::atof(ini.c_str() + at + 7);
  // The expected rate comes from the file's rate and the fixed 60 Hz set by ExFixMonFPS. A result
  // of 0 means there is no rate to expect, as the next assertion's message says.
  const double expected = ReClockResultingRate(fres, 60, 1, 1);
  ASSERT_NE(expected, 0) << "ReClock cannot meet " << fres << " on 60 Hz";
  const std::string report = WineBench::FromCp1251(File("Logs/debuginfo.txt"));
  EXPECT_NE(report.find("Результирующая частота видеокадров: " + FormatDecimal(expected, 3) + " fps"),
            std::string::npos)
      << fres << " -> " << expected << "\n" << report;
  EXPECT_NE(expected, fres);
  bench.RegDelete("HKCU\\Software\\ReClock");
}

}  // namespace
}  // namespace zir::e2e
