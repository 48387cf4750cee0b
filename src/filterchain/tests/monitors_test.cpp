// The monitor table over a fake display system, and ReClock's limits and rate.
#include "filterchain/monitors.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "platform/clock.h"
#include "platform/memory_filesystem.h"
#include "platform/memory_registry.h"

namespace zir {
namespace {

const char kSettings[] = "C:\\S\\";

class FakeDisplay : public DisplaySystem {
 public:
  std::vector<MonitorEntry> EnumerateMonitors() override { return monitors; }
  bool DoublesInterlaced() override { return doubles; }
  uint64_t MonitorOfWindow(uint64_t window) override { return window == 7 ? 0x20 : 0x10; }
  RefreshMeasurement MeasureRefresh(uint64_t, int nominal, int count) override {
    ++measured;
    lastNominal = nominal;
    lastCount = count;
    return result;
  }
  std::vector<MonitorEntry> monitors;
  bool doubles = false;
  RefreshMeasurement result{59.94, 50, 840};
  int measured = 0, lastNominal = 0, lastCount = 0;
};

class FakeVideo : public VideoWindowSource {
 public:
  uint64_t VideoWindow() override { return window; }
  uint64_t window = 7;
};

MonitorEntry Entry(uint64_t h, int32_t left, int32_t w, int32_t height, double hz) {
  MonitorEntry e;
  e.handle = h;
  e.left = left;
  e.right = left + w;
  e.bottom = height;
  e.refresh = hz;
  return e;
}

class MonitorTableTest : public ::testing::Test {
 protected:
  MonitorTableTest() {
    SetAnsiCodePage(1251);
    fs.AddDir("C:\\S");
    fs.AddDir("C:\\Logs");
    log.SetPath("C:\\Logs\\Log.txt");
    display.monitors = {Entry(0x10, 0, 1920, 1080, 60), Entry(0x20, 1920, 1280, 1024, 75)};
  }
  void Ini(const std::string& settings, const std::string& manager = "") {
    fs.WriteFile(std::string(kSettings) + "settings.ini", "[main]\r\n" + settings);
    fs.WriteFile(std::string(kSettings) + "ZIRMgr.ini", "[main]\r\n" + manager);
    files.Open(std::string(kSettings) + "settings.ini", "C:\\S", "ZIRMgr");
  }
  std::string LogText() { return AnsiToUtf8(fs.Content("C:\\Logs\\Log.txt")); }
  MemoryFileSystem fs;
  ManualClock clock;
  Log log{fs, clock};
  IdentityTranslator tr;
  SettingsFiles files{fs};
  FakeDisplay display;
  FakeVideo video;
  MonitorTable table{{display, video, files, log, tr}};
  VideoSession s;
};

TEST_F(MonitorTableTest, TheTableLogsEveryMonitorAndKeepsTheLargestEdges) {
  Ini("");
  table.Enumerate();
  ASSERT_EQ(table.Entries().size(), 2u);
  EXPECT_EQ(table.LargestRight(), 3200);
  EXPECT_EQ(table.LargestBottom(), 1080);
  const std::string log = LogText();
  EXPECT_NE(log.find("Display#00000010: 1920 x 1080 @ 60\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Display#00000020: 1280 x 1024 @ 75"), std::string::npos) << log;
}

TEST_F(MonitorTableTest, ThePlayersMonitorIsMeasuredOnceAndGivesTheRates) {
  Ini("");
  table.Enumerate();
  table.Refresh(s);
  EXPECT_EQ(display.measured, 1);
  EXPECT_EQ(display.lastNominal, 75);
  EXPECT_EQ(display.lastCount, 50);
  EXPECT_EQ(s.media.screenWidth, 1280);
  EXPECT_EQ(s.media.screenHeight, 1024);
  // A rate of 59.94 is 1.5 Hz or more away from 75: the nominal rate stays.
  EXPECT_DOUBLE_EQ(s.media.MonFreqD3D, 75);
  EXPECT_EQ(s.media.MonFreq, 75);
  EXPECT_NE(LogText().find("уточнение параметров монитора: Display#00000020: 1280 x 1024 @ 75"), std::string::npos);
  table.Refresh(s);
  EXPECT_EQ(display.measured, 1) << "measured again within one table";
  EXPECT_FALSE(table.VideoWindowMovedMonitor());
  video.window = 8;
  EXPECT_TRUE(table.VideoWindowMovedMonitor());
}

TEST_F(MonitorTableTest, FixedMonitorModes) {
  struct Case {
    std::string settings, manager;
    double freqD3D;
    int freq, width, measured;
  };
  const Case cases[] = {
      {"ExFixMon=1\r\n", "MonNum=1\r\n", 59.94, 59, 1920, 1},            // measured 59.94 kept
      {"ExFixMon=9\r\n", "MonNum=1\r\n", 59.94, 59, 1920, 1},            // beyond the table: the first
      {"ExFixMon=2\r\nExFixMonFPS=59.94\r\n", "MonNum=2\r\n", 59.94, 59, 1280, 0},  // fixed rate, no measuring
      {"", "MonNum=2\r\n", 50, 50, 1920, 0},                             // the default fixed rate
      {"ExFixMon=1\r\n", "MonNum=1\r\nFPSD3DCycleCount=0\r\n", 60, 60, 1920, 0},  // no intervals: nominal
  };
  for (const Case& c : cases) {
    FakeDisplay d;
    d.monitors = display.monitors;
    Ini(c.settings, c.manager);
    MonitorTable t({d, video, files, log, tr});
    VideoSession v;
    t.Enumerate();
    t.Refresh(v);
    EXPECT_DOUBLE_EQ(v.media.MonFreqD3D, c.freqD3D) << c.settings << c.manager;
    EXPECT_EQ(v.media.MonFreq, c.freq) << c.settings << c.manager;
    EXPECT_EQ(v.media.screenWidth, c.width) << c.settings << c.manager;
    EXPECT_EQ(d.measured, c.measured) << c.settings << c.manager;
  }
}

TEST_F(MonitorTableTest, AMeasurementThatSeesNoBlankKeepsTheNominalRateAndSaysSo) {
  Ini("", "MonNum=1\r\n");
  display.result = RefreshMeasurement{60, 0, 4000};
  table.Enumerate();
  table.Refresh(s);
  EXPECT_DOUBLE_EQ(s.media.MonFreqD3D, 60);
  EXPECT_NE(LogText().find("Display#00000010: кадровый гасящий импульс не обнаружен (4000 ms), 60 Hz"),
            std::string::npos)
      << LogText();
  display.result = RefreshMeasurement{0, 0, 3};  // no Direct3D at all
  MonitorTable t({display, video, files, log, tr});
  t.Enumerate();
  t.Refresh(s);
  EXPECT_DOUBLE_EQ(s.media.MonFreqD3D, 60);
}

TEST_F(MonitorTableTest, ARefreshOfZeroOrAnAbsurdOneIsNeverMeasuredAgainst) {
  for (double hz : {0.0, 1.0, 100000.0}) {
    FakeDisplay d;
    d.monitors = {Entry(0x10, 0, 1920, 1080, hz)};
    Ini("", "MonNum=1\r\n");
    MonitorTable t({d, video, files, log, tr});
    VideoSession v;
    t.Enumerate();
    t.Refresh(v);
    EXPECT_EQ(d.measured, 0) << hz;
    EXPECT_DOUBLE_EQ(v.media.MonFreqD3D, hz);
  }
}

TEST_F(MonitorTableTest, InterlacedModesCountTwiceWhereTheSystemShowsThemSo) {
  EXPECT_DOUBLE_EQ(TableRefresh(30, true, true, "1"), 60);
  EXPECT_DOUBLE_EQ(TableRefresh(30, true, true, "0"), 30);
  EXPECT_DOUBLE_EQ(TableRefresh(30, true, false, "1"), 30);
  EXPECT_DOUBLE_EQ(TableRefresh(30, false, true, "1"), 30);
}

TEST(ReClockRules, LimitsAreOneToTenPercent) {
  const std::pair<int64_t, int> cases[] = {{0, 1}, {1, 1}, {4, 4}, {10, 10}, {25, 10}, {4294967295LL, 10}};
  for (auto [in, out] : cases) EXPECT_EQ(ReClockLimit(in), out) << in;
}

TEST(ReClockRules, TheRateReClockPlaysAt) {
  struct Case {
    double R, M;
    int slow, up;
    double rate;
  };
  const Case cases[] = {
      {25, 50, 4, 4, 25},           // low = 50: the speed-up with p = 0
      {23.976, 60, 10, 10, 0},      // down 16.58 % or up 25.125 %: neither fits
      {23.976, 120, 1, 1, 24},      // up 0.1 %
      {24, 50, 4, 4, 0},            // up 4.17 % or down 30.6 %: beyond 4 %
      {25, 49.5, 2, 2, 24.75},      // low 25 is far, high 50: 1 % down
      {0, 60, 4, 4, 0},             // no rate
      {25, 0, 4, 4, 0},             // no refresh
      {60, 50, 10, 10, 0},          // the refresh below the rate: no lower multiple to speed up to
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ReClockRate(c.R, c.M, c.slow, c.up), c.rate) << c.R << " " << c.M;
  // The resulting rate tries the refresh, then its double and its triple.
  EXPECT_DOUBLE_EQ(ReClockResultingRate(23.976, 60, 1, 1), 24);
  EXPECT_DOUBLE_EQ(ReClockResultingRate(25, 0, 4, 4), 0);
}

class Present : public ReClockPresence {
 public:
  bool ReClockPresent() override { return present; }
  bool present = false;
};

TEST(RegistryReClock, CacheClearedLimitsReadAndTheResultingRate) {
  MemoryRegistry reg;
  Present p;
  RegistryReClock rc(reg, p);
  rc.ReadSpeeds();
  EXPECT_EQ(rc.SlowdownPercent(), 1);  // absent keys
  EXPECT_EQ(rc.SpeedupPercent(), 1);
  reg.WriteDword(RegRoot::CurrentUser, "Software\\ReClock\\Config", "AcceptedMediaSlowdownPCM", 0);
  reg.WriteDword(RegRoot::CurrentUser, "Software\\ReClock\\Config", "AcceptedMediaSpeedupPCM", 25);
  reg.WriteString(RegRoot::CurrentUser, "Software\\ReClock\\Cache", "C:\\a.mkv", "x");
  rc.ReadSettings();
  rc.ReadSpeeds();
  EXPECT_EQ(rc.SlowdownPercent(), 1);
  EXPECT_EQ(rc.SpeedupPercent(), 10);
  const auto names = reg.ValueNames(RegRoot::CurrentUser, "Software\\ReClock\\Cache");
  EXPECT_TRUE(names.empty());
  EXPECT_DOUBLE_EQ(rc.ResultingRate(59.94, 60), 59.94) << "without ReClock in the player: Fres";
  p.present = true;
  EXPECT_DOUBLE_EQ(rc.ResultingRate(23.976, 60), 24);
}

}  // namespace
}  // namespace zir
