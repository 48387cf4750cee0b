// Decoders and engines that flood or mislead the manager, under Wine: a decoder that takes 8-bit text, one
// that answers the text request oddly before an honest one, an engine whose crop measurement flickers
// hundreds of times a frame, and a decoder that answers a request with 64 MB.
#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "playback_fixture.h"

namespace zir::e2e {
namespace {

class FloodE2E : public PlaybackE2E {
 protected:
  std::string LogBytes() { return WineBench::ReadFile(bench.SettingsRoot() + "Logs/Log.txt"); }
  void CloseEmulator(const std::string& journal) {
    bench.Robot({"emu", "close", "--pid", EmuPid(journal)});
    EXPECT_TRUE(bench.WaitFor([&] { return Has(journal, "event", "what", "exit"); }, 10000));
  }
  size_t Events(const std::string& journal, const std::string& kind, const std::string& key, const std::string& value) {
    size_t n = 0;
    for (const auto& e : Journal(journal))
      if (e.kind == kind && e.Get(key) == value) ++n;
    return n;
  }
  // The resident memory of a Linux process in kB (0 when it is gone).
  static long ResidentKb(pid_t pid) {
    const std::string status = WineBench::ReadFile("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("VmRSS:");
    return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 6);
  }
};

TEST_F(FloodE2E, EachDecoderIsAddressedInItsOwnTextEncodingFromItsFirstText) {
  Settings("");
  pid_t pid = Manager();
  const std::string measured = "GetDimensionAndFPS_Grab result: 1280x720 23.976";
  struct Case {
    const char* what;
    std::vector<std::string> first;  // the decoder that plays first (empty: none)
    std::vector<std::string> next;   // the decoder that must be measured
  };
  const Case cases[] = {
      {"an 8-bit decoder playing first", {}, {"--text", "ansi", "--file", "C:\\Videos\\ansi.mkv"}},
      {"an honest decoder after one that answered the text request with 3 bytes",
       {"--text-reply-bytes", "3", "--file", "C:\\Videos\\odd.mkv"},
       {"--file", "C:\\Videos\\honest.mkv"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    ++n;
    SCOPED_TRACE(c.what);
    if (!c.first.empty()) {
      const std::string odd = Emulator("first" + std::to_string(n), c.first);
      // Its text was probed (the reply it gave is its own): then it goes.
      ASSERT_TRUE(bench.WaitFor([&] { return Has(odd, "copydata", "name", "gettext"); }, 40000)) << bench.Log();
      bench.WaitFor([] { return false; }, 3000);
      CloseEmulator(odd);
    }
    const size_t before = Count(bench.Log(), measured);
    const std::string playing = "===== Воспроизведение";
    const size_t played = Count(bench.Log(), playing);
    const std::string j = Emulator("next" + std::to_string(n), c.next);
    EXPECT_TRUE(bench.WaitFor([&] { return Count(bench.Log(), measured) > before; }, 40000)) << bench.Log();
    EXPECT_TRUE(bench.WaitFor([&] { return Count(bench.Log(), playing) > played; }, 30000)) << bench.Log();
    // The grab folder reached it whole, in its encoding.
    bool folder = false;
    for (const auto& e : Journal(j))
      if (e.kind == "copydata" && e.Get("param") == "2004" && EndsWith(e.Get("text"), "\\temp\\")) folder = true;
    EXPECT_TRUE(folder) << bench.Log();
    const std::string waiting = "===== Ожидание появления ffdshow video";
    const size_t waits = Count(bench.Log(), waiting);
    CloseEmulator(j);
    ASSERT_TRUE(bench.WaitFor([&] { return Count(bench.Log(), waiting) > waits; }, 20000)) << bench.Log();
  }
  CloseManager(pid);
}

TEST_F(FloodE2E, AnEngineWhoseCropFlickersHundredsOfTimesAFrameLeavesTheLogSmall) {
  Settings("");
  const std::string settings = bench.SettingsRoot() + "Settings/settings.ini";
  WineBench::WriteFile(settings, ReplaceAll(WineBench::ReadFile(settings), "AutoCrop=0", "AutoCrop=1"));
  pid_t pid = Manager();
  const size_t atStart = LogBytes().size();
  // 200 reports a frame at 25 frames a second: 5000 a second, every one a new measurement, half of them
  // out of range.
  const std::string j = Emulator("flicker", {"--file", "C:\\Videos\\flicker.mkv", "--size", "1280x720", "--rate", "25",
                                             "--engine-pipe", "--crop-flood", "200"});
  ASSERT_TRUE(bench.WaitLog("crop detected", 60000)) << bench.Log();
  ASSERT_TRUE(bench.WaitFor([&] { return Events(j, "event", "state", "reporting") >= 1; }, 10000));
  bench.WaitFor([] { return false; }, 25000);
  const std::string log = bench.Log();
  const size_t grown = LogBytes().size() - atStart;
  std::cout << "[ flood ] the log grew by " << grown << " bytes in about 25 s of the flood\n";
  RecordProperty("log_bytes", static_cast<int>(grown));
  // A few lines of each kind every 10 s, with the count of those left out.
  EXPECT_LE(Count(log, "crop detected"), 15u) << log.substr(0, 20000);
  EXPECT_LE(Count(log, "crop report out of range, dropped"), 15u) << log.substr(0, 20000);
  EXPECT_NE(log.find("crop report out of range, dropped ("), std::string::npos) << log.substr(0, 20000);
  EXPECT_NE(log.find(" more like it not logged)"), std::string::npos) << log.substr(0, 20000);
  EXPECT_LT(grown, 64u * 1024) << log.substr(0, 20000);
  // The video played on all along.
  EXPECT_NE(log.find("===== Воспроизведение"), std::string::npos) << log.substr(0, 20000);
  CloseEmulator(j);
  CloseManager(pid);
}

TEST_F(FloodE2E, ADecoderThatAnswersWith64MegabytesIsAskedOnceAndTheMemoryGrowsNoFurther) {
  Settings("");
  pid_t pid = Manager();
  bench.WaitFor([] { return false; }, 3000);  // the start-up's own work settles
  const long startKb = ResidentKb(pid);
  const std::string j = Emulator("huge", {"--size", "1280x720", "--rate", "23.976", "--text-reply-bytes", "67108864"});
  const std::string gaveUp = "Окно ffdshow не отвечает";
  ASSERT_TRUE(bench.WaitLog(gaveUp, 60000)) << bench.Log();
  const auto replies = [&] {
    return Events(j, "copydata", "oversized", "67108864") + Events(j, "msg22", "oversized", "67108864");
  };
  EXPECT_TRUE(bench.WaitFor([&] { return replies() >= 1; }, 20000));
  bench.WaitFor([] { return false; }, 3000);
  // What the one reply cost is Wine's copying; asking again would cost it again each time.
  const long firstKb = ResidentKb(pid);
  // Past the first pause a window that does not answer would get (30 s), with the decoder still there.
  long peakKb = firstKb;
  bench.WaitFor(
      [&] {
        peakKb = std::max(peakKb, ResidentKb(pid));
        return false;
      },
      45000, 500);
  const long afterKb = ResidentKb(pid);
  const std::string log = bench.Log();
  std::cout << "[ flood ] manager resident memory: " << startKb << " kB at start, " << firstKb
            << " kB after the 64 MB reply, " << peakKb << " kB at most and " << afterKb << " kB 45 s later\n";
  RecordProperty("start_kb", static_cast<int>(startKb));
  RecordProperty("first_kb", static_cast<int>(firstKb));
  RecordProperty("after_kb", static_cast<int>(afterKb));
  EXPECT_EQ(replies(), 1u) << log;
  EXPECT_EQ(Count(log, gaveUp), 1u) << log;
  EXPECT_NE(log.find("; the window is not asked again while it exists"), std::string::npos) << log;
  EXPECT_EQ(Count(log, "===== Обнаружено воспроизведение через ffdShow"), 1u) << log;
  EXPECT_EQ(log.find("ZIRMgr play "), std::string::npos) << log;
  EXPECT_LT(peakKb - firstKb, 16 * 1024) << "from " << firstKb << " kB to " << peakKb << " kB";
  CloseEmulator(j);
  CloseManager(pid);
}

}  // namespace
}  // namespace zir::e2e
