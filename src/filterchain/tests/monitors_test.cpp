// The monitor table over a fake display system, and ReClock's limits and rate.
#include "filterchain/monitors.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "platform/clock.h"
#include "platform/memory_filesystem.h"
#include "platform/memory_registry.h"

namespace zir {
namespace {

// Folder holding both ini files that Ini writes.
const char kSettings[] = "C:\\S\\";

// Maps window 7 to monitor 0x20 and any other window to 0x10. It counts MeasureRefresh calls and
// keeps the nominal rate and interval count it was given. The default result is 59.94 Hz over 50
// intervals in 840 ms.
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

// Window 7 places the video on monitor 0x20 unless a test changes it.
class FakeVideo : public VideoWindowSource {
 public:
  uint64_t VideoWindow() override { return window; }
  uint64_t window = 7;
};

// top is left at its default, so bottom equals the height. For example, Entry(0x20, 1920, 1280,
// ...) spans x 1920 to 3200.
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
    // The log is written in the ANSI code page; 1251 lets LogText turn its Cyrillic lines back
    // into UTF-8 for the searches.
    SetAnsiCodePage(1251);
    fs.AddDir("C:\\S");
    fs.AddDir("C:\\Logs");
    log.SetPath("C:\\Logs\\Log.txt");
    display.monitors = {Entry(0x10, 0, 1920, 1080, 60), Entry(0x20, 1920, 1280, 1024, 75)};
  }
  // Rewrites both ini files under a [main] section and reopens them. Tests call it again to change
  // settings between steps.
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
  // Declared after every member it uses, so all of them are built before the table.
  MonitorTable table{{display, video, files, log, tr}};
  VideoSession s;
};

TEST_F(MonitorTableTest, TheTableLogsEveryMonitorAndKeepsTheLargestEdges) {
  Ini("");
  table.Enumerate();
  ASSERT_EQ(table.Entries().size(), 2u);
  // 3200 is the second monitor's left 1920 plus its width 1280. 1080 is the larger of the two
  // bottoms.
  EXPECT_EQ(table.LargestRight(), 3200);
  EXPECT_EQ(table.LargestBottom(), 1080);
  const std::string log = LogText();
  // Handles are logged as eight hex digits after "Display#".
  EXPECT_NE(log.find("Display#00000010: 1920 x 1080 @ 60\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Display#00000020: 1280 x 1024 @ 75"), std::string::npos) << log;
}

TEST_F(MonitorTableTest, ThePlayersMonitorIsMeasuredOnceAndGivesTheRates) {
  Ini("");
  table.Enumerate();
  // Video window 7 lies on 0x20, so that monitor is measured at its nominal 75 Hz with 50
  // intervals.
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
  // The measurement is kept in the table entry and reused by the second Refresh.
  EXPECT_EQ(display.measured, 1) << "measured again within one table";
  EXPECT_FALSE(table.VideoWindowMovedMonitor());
  // Window 8 maps to 0x10, which differs from the monitor the table chose.
  video.window = 8;
  EXPECT_TRUE(table.VideoWindowMovedMonitor());
}

// Each choice of the monitor puts the tray's playback state back, over the steps the measurement showed;
// the steps come every fourth blank of the nominal rate.
TEST_F(MonitorTableTest, ChoosingTheMonitorPutsTheTrayStateBack) {
  // Counts the animation's Step and End calls.
  struct Busy : BusyAnimation {
    void Step() override { ++steps; }
    void End() override { ++ends; }
    int steps = 0, ends = 0;
  } busy;
  Ini("");
  // The optional sixth member is the busy animation. Refresh measures here even though Enumerate
  // was not called.
  MonitorTable t({display, video, files, log, tr, &busy});
  t.Refresh(s);
  EXPECT_EQ(display.measured, 1);
  EXPECT_EQ(busy.ends, 1);
  t.Refresh(s);  // nothing measured: the state is put back all the same
  EXPECT_EQ(busy.ends, 2);
  // Traced from the pairs: 4000 / nominal, truncated and kept within 10..500 ms. So 60 gives 66,
  // 24 gives 166, 1000 is raised to 10, 2 is cut to 500, and 0 or negative rates give 500.
  const std::pair<int, int> steps[] = {{60, 66}, {50, 80}, {24, 166}, {1000, 10}, {2, 500}, {0, 500}, {-5, 500}};
  for (const auto& [nominal, ms] : steps) EXPECT_EQ(BusyStepMs(nominal), ms) << nominal;
}

TEST_F(MonitorTableTest, FixedMonitorModes) {
  struct Case {
    std::string settings, manager;
    double freqD3D;
    int freq, width, measured;
  };
  // ExFixMon picks a monitor by its 1-based number when MonNum is 1, and 9 falls back to the first
  // monitor. MonNum 2 uses ExFixMonFPS, or 50 by default, without measuring. FPSD3DCycleCount 0
  // turns measuring off. MonFreq is the rate truncated, so 59.94 gives 59.
  const Case cases[] = {
      {"ExFixMon=1\r\n", "MonNum=1\r\n", 59.94, 59, 1920, 1},            // measured 59.94 kept
      {"ExFixMon=9\r\n", "MonNum=1\r\n", 59.94, 59, 1920, 1},            // beyond the table: the first
      {"ExFixMon=2\r\nExFixMonFPS=59.94\r\n", "MonNum=2\r\n", 59.94, 59, 1280, 0},  // fixed rate, no measuring
      {"", "MonNum=2\r\n", 50, 50, 1920, 0},                             // the default fixed rate
      {"ExFixMon=1\r\n", "MonNum=1\r\nFPSD3DCycleCount=0\r\n", 60, 60, 1920, 0},  // no intervals: nominal
  };
  for (const Case& c : cases) {
    // A fresh display per row so that measured starts at zero.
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
  // Zero intervals means no blank was seen. The nominal 60 stays, and the log line gives the 4000
  // ms waited.
  display.result = RefreshMeasurement{60, 0, 4000};
  table.Enumerate();
  table.Refresh(s);
  EXPECT_DOUBLE_EQ(s.media.MonFreqD3D, 60);
  EXPECT_NE(LogText().find("Display#00000010: кадровый гасящий импульс не обнаружен (4000 ms), 60 Hz"),
            std::string::npos)
      << LogText();
  // A result of 0 Hz also leaves the nominal rate in place.
  display.result = RefreshMeasurement{0, 0, 3};  // no Direct3D at all
  MonitorTable t({display, video, files, log, tr});
  t.Enumerate();
  t.Refresh(s);
  EXPECT_DOUBLE_EQ(s.media.MonFreqD3D, 60);
}

TEST_F(MonitorTableTest, ARefreshOfZeroOrAnAbsurdOneIsNeverMeasuredAgainst) {
  // Rates of 0, 1 and 100000 are never measured against; MonFreqD3D takes them as they are.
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
  // Traced from these four calls: 30 becomes 60 only when both flags are true and the text is "1".
  // Any other combination shown keeps 30.
  EXPECT_DOUBLE_EQ(TableRefresh(30, true, true, "1"), 60);
  EXPECT_DOUBLE_EQ(TableRefresh(30, true, true, "0"), 30);
  EXPECT_DOUBLE_EQ(TableRefresh(30, true, false, "1"), 30);
  EXPECT_DOUBLE_EQ(TableRefresh(30, false, true, "1"), 30);
}

// A display that measures in a process of its own: started ahead, finished when asked.
class AheadDisplay : public FakeDisplay {
 public:
  // Refuses when starts is false; otherwise it records the monitor and the parameters.
  bool StartMeasurement(uint64_t monitor, int nominal, int count) override {
    if (!starts) return false;
    started.push_back(monitor);
    lastNominal = nominal;
    lastCount = count;
    return true;
  }
  RefreshMeasurement FinishMeasurement() override {
    ++finished;
    return aheadResult;
  }
  void AbandonMeasurement() override { ++abandoned; }
  bool starts = true;
  std::vector<uint64_t> started;
  int finished = 0, abandoned = 0;
  // Fields in order are hz, intervals, ms, setupMs and loopMs, here 59.94, 50, 1200, 270 and 930.
  RefreshMeasurement aheadResult{59.94, 50, 1200, 270, 930};
};

TEST_F(MonitorTableTest, TheOnlyOrFixedMonitorIsMeasuredAheadAndTheFirstVideoTakesTheResult) {
  struct Case {
    std::vector<MonitorEntry> monitors;
    std::string settings, manager;
    std::vector<uint64_t> ahead;  // the monitors measured while waiting
  };
  const MonitorEntry one = Entry(0x10, 0, 1920, 1080, 60), two = Entry(0x20, 1920, 1280, 1024, 60);
  // A measurement starts ahead at Enumerate only when the player's monitor is known without a
  // video window: a single monitor, or the fixed one under MonNum 1. Nothing starts with a fixed
  // rate, with measuring off, or with a nominal rate of 0.
  const Case cases[] = {
      {{one}, "", "", {0x10}},                                     // one monitor: the player's is known
      {{one, two}, "", "", {}},                                    // several: known only with the video window
      {{one, two}, "ExFixMon=2\r\n", "MonNum=1\r\n", {0x20}},     // the fixed monitor
      {{one, two}, "ExFixMon=2\r\n", "MonNum=2\r\n", {}},         // the fixed rate: nothing to measure
      {{one}, "", "FPSD3DCycleCount=0\r\n", {}},                   // measuring switched off
      {{Entry(0x10, 0, 1920, 1080, 0)}, "", "", {}},               // no rate to measure against
  };
  for (const Case& c : cases) {
    AheadDisplay d;
    d.monitors = c.monitors;
    Ini(c.settings, c.manager);
    MonitorTable t({d, video, files, log, tr});
    t.Enumerate();
    EXPECT_EQ(d.started, c.ahead) << c.settings << c.manager;
    VideoSession v;
    t.Refresh(v);
    // Refresh takes the result that was started ahead through FinishMeasurement and does not call
    // MeasureRefresh.
    if (!c.ahead.empty()) {
      EXPECT_EQ(d.finished, 1) << c.settings << c.manager;
      EXPECT_EQ(d.measured, 0) << "measured again while the video waited";
      EXPECT_DOUBLE_EQ(v.media.MonFreqD3D, 59.94);
    }
  }
  // The measurement's lines are those of a measurement made while the video waits.
  const std::string text = LogText();
  // Setup and loop times from the ahead result appear in the log.
  EXPECT_NE(text.find("Display#00000010: Direct3D 270 ms, 50 x VBlank 930 ms"), std::string::npos) << text;
  EXPECT_NE(text.find("уточнение параметров монитора: Display#00000010: 1920 x 1080 @ 59.94"), std::string::npos);
}

TEST_F(MonitorTableTest, AMeasurementAheadForAnotherMonitorStillCountsForThatOne) {
  AheadDisplay d;
  d.monitors = display.monitors;
  Ini("ExFixMon=1\r\n", "MonNum=1\r\n");
  MonitorTable t({d, video, files, log, tr});
  t.Enumerate();
  ASSERT_EQ(d.started, std::vector<uint64_t>{0x10});
  // The ahead result still goes to entry 0, but the video now uses 0x20, which Refresh measures
  // directly.
  Ini("ExFixMon=2\r\n", "MonNum=1\r\n");  // the user picked the other monitor meanwhile
  VideoSession v;
  t.Refresh(v);
  EXPECT_EQ(d.finished, 1);
  EXPECT_EQ(d.measured, 1);
  EXPECT_TRUE(t.Entries()[0].measured);
  EXPECT_DOUBLE_EQ(t.Entries()[0].refresh, 59.94);
  EXPECT_EQ(v.media.screenWidth, 1280);
}

// StartMeasurement refuses, so every measurement goes through MeasureRefresh.
TEST_F(MonitorTableTest, ANewTableMeasuresOnlyTheMonitorsWhoseModeChanged) {
  AheadDisplay d;
  d.starts = false;
  d.monitors = {Entry(0x10, 0, 1920, 1080, 60)};
  d.result = RefreshMeasurement{59.94, 50, 840};
  Ini("", "");
  MonitorTable t({d, video, files, log, tr});
  VideoSession v;
  t.Enumerate();
  t.Refresh(v);
  ASSERT_EQ(d.measured, 1);
  // An unchanged mode keeps its measured rate across Enumerate. A changed mode is measured anew,
  // and returning to 60 Hz measures a third time.
  t.Enumerate();  // a display change that left this monitor as it was
  t.Refresh(v);
  EXPECT_EQ(d.measured, 1) << "the same mode measured twice";
  EXPECT_DOUBLE_EQ(v.media.MonFreqD3D, 59.94);
  d.monitors = {Entry(0x10, 0, 1920, 1080, 50)};  // its mode changed
  d.result = RefreshMeasurement{50.001, 50, 1000};
  t.Enumerate();
  t.Refresh(v);
  EXPECT_EQ(d.measured, 2);
  EXPECT_DOUBLE_EQ(v.media.MonFreqD3D, 50.001);
  d.monitors = {Entry(0x10, 0, 1920, 1080, 60)};  // back to the first mode: the change forgot it
  d.result = RefreshMeasurement{59.94, 50, 840};
  t.Enumerate();
  t.Refresh(v);
  EXPECT_EQ(d.measured, 3);
  EXPECT_DOUBLE_EQ(v.media.MonFreqD3D, 59.94);
}

TEST_F(MonitorTableTest, ADisplayChangeAbandonsTheMeasurementAheadAndStartsAnother) {
  AheadDisplay d;
  d.monitors = {Entry(0x10, 0, 1920, 1080, 60)};
  Ini("", "");
  MonitorTable t({d, video, files, log, tr});
  t.Enumerate();
  // The mode changed while a measurement was pending, so Enumerate abandons it and starts another
  // at the new nominal 50 Hz.
  d.monitors = {Entry(0x10, 0, 1920, 1080, 50)};
  t.Enumerate();
  EXPECT_EQ(d.abandoned, 1);
  EXPECT_EQ(d.started, (std::vector<uint64_t>{0x10, 0x10}));
  EXPECT_EQ(d.lastNominal, 50);
}

TEST_F(MonitorTableTest, AFailedMeasuringProcessKeepsTheNominalRateSaysWhyAndIsTriedAgain) {
  AheadDisplay d;
  d.monitors = {Entry(0x10, 0, 1920, 1080, 60)};
  // An overdue fault keeps the nominal 60 Hz. The log gives the 10000 ms timeout instead of the
  // no-blank line.
  d.aheadResult = RefreshMeasurement{};
  d.aheadResult.fault = RefreshMeasurement::Fault::Overdue;
  Ini("", "");
  MonitorTable t({d, video, files, log, tr});
  VideoSession v;
  t.Enumerate();
  t.Refresh(v);
  EXPECT_DOUBLE_EQ(v.media.MonFreqD3D, 60);
  const std::string text = LogText();
  EXPECT_NE(text.find("Display#00000010: частота обновления не измерена: процесс измерения не ответил за 10000 ms, "
                      "60 Hz"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("кадровый гасящий импульс не обнаружен"), std::string::npos) << text;
  EXPECT_NE(text.find("уточнение параметров монитора: Display#00000010: 1920 x 1080 @ 60"), std::string::npos);
  d.aheadResult = RefreshMeasurement{59.94, 50, 1200};
  // A failed result is not kept, so the next Enumerate starts a second measurement.
  t.Enumerate();  // not remembered: the next table measures again
  EXPECT_EQ(d.started.size(), 2u);
}

TEST_F(MonitorTableTest, TheSystemsExactRefreshIsLoggedBesideTheMeasuredOne) {
  FakeDisplay d;
  d.monitors = {Entry(0x10, 0, 1920, 1080, 60)};
  // 60000/1001 is logged as 59.94006 Hz after the measured line. An entry without these fields
  // gives empty text.
  d.monitors[0].exactNumerator = 60000;
  d.monitors[0].exactDenominator = 1001;
  Ini("", "");
  MonitorTable t({d, video, files, log, tr});
  VideoSession v;
  t.Enumerate();
  t.Refresh(v);
  const std::string text = LogText();
  const size_t measured = text.find("уточнение параметров монитора: Display#00000010: 1920 x 1080 @ 59.94");
  const size_t exact = text.find("Display#00000010: Windows 60000/1001 = 59.94006 Hz");
  ASSERT_NE(measured, std::string::npos) << text;
  ASSERT_NE(exact, std::string::npos) << text;
  EXPECT_LT(measured, exact);
  EXPECT_EQ(ExactRefreshText(Entry(0x10, 0, 1, 1, 60)), "") << "a system that states none";
}

TEST(RefreshReportRules, TheMeasuringProcessAnswerReadsBack) {
  struct Case {
    std::string output;
    bool ok;
    double hz;
    int intervals;
    int64_t setupMs, loopMs, ms;
  };
  // The accepted line is "refresh hz intervals setupMs loopMs ms", and any earlier lines are
  // skipped. Rejected: a missing or extra field, a decimal comma, nan, 1e9, negative intervals, a
  // capitalised keyword, or a number beyond 64 bits.
  const Case cases[] = {
      {"refresh 59.94 50 270 930 1200\r\n", true, 59.94, 50, 270, 930, 1200},
      {"refresh 60 0 300 4000 4300", true, 60, 0, 300, 4000, 4300},          // no blank seen
      {"refresh 0 0 0 0 35\r\n", true, 0, 0, 0, 0, 35},                      // no Direct3D
      {"fixme:d3d:something\nrefresh 75.002 240 1 2 3\n", true, 75.002, 240, 1, 2, 3},  // other lines first
      {"", false, 0, 0, 0, 0, 0},                                            // said nothing
      {"refresh 59.94 50 270 930", false, 0, 0, 0, 0, 0},                    // cut short
      {"refresh 59,94 50 270 930 1200", false, 0, 0, 0, 0, 0},               // a decimal comma
      {"refresh 59.94 50 270 930 1200 7", false, 0, 0, 0, 0, 0},             // more than an answer
      {"refresh nan 50 270 930 1200", false, 0, 0, 0, 0, 0},
      {"refresh 1e9 50 270 930 1200", false, 0, 0, 0, 0, 0},                 // no display's rate
      {"refresh 59.94 -1 270 930 1200", false, 0, 0, 0, 0, 0},
      {"Refresh 59.94 50 270 930 1200", false, 0, 0, 0, 0, 0},
      {"refresh 59.94 50 270 930 99999999999999999999999", false, 0, 0, 0, 0, 0},  // beyond 64 bits
  };
  for (const Case& c : cases) {
    const std::optional<RefreshMeasurement> r = ParseRefreshReport(c.output);
    ASSERT_EQ(r.has_value(), c.ok) << c.output;
    if (!r) continue;
    EXPECT_DOUBLE_EQ(r->hz, c.hz) << c.output;
    EXPECT_EQ(r->intervals, c.intervals) << c.output;
    EXPECT_EQ(r->setupMs, c.setupMs) << c.output;
    EXPECT_EQ(r->loopMs, c.loopMs) << c.output;
    EXPECT_EQ(r->ms, c.ms) << c.output;
  }
  // What the measuring process prints is what the manager reads.
  const RefreshMeasurement m{59.9401, 37, 78901, 1234, 56};
  const std::optional<RefreshMeasurement> back = ParseRefreshReport(RefreshReport(m));
  ASSERT_TRUE(back.has_value()) << RefreshReport(m);
  EXPECT_DOUBLE_EQ(back->hz, 59.9401);
  EXPECT_EQ(back->intervals, 37);
  EXPECT_EQ(back->ms, 78901);
  EXPECT_EQ(back->setupMs, 1234);
  EXPECT_EQ(back->loopMs, 56);
}

TEST(ReClockRules, LimitsAreOneToTenPercent) {
  // Limits are clamped to 1..10: 0 gives 1 and 25 gives 10, and even 4294967295 gives 10.
  const std::pair<int64_t, int> cases[] = {{0, 1}, {1, 1}, {4, 4}, {10, 10}, {25, 10}, {4294967295LL, 10}};
  for (auto [in, out] : cases) EXPECT_EQ(ReClockLimit(in), out) << in;
}

TEST(ReClockRules, TheRateReClockPlaysAt) {
  struct Case {
    double R, M;
    int slow, up;
    double rate;
  };
  // Every non-zero result is the refresh divided by a whole number within the allowed change from
  // R: 120/5 = 24 and 49.5/2 = 24.75. A result of 0 means none fits.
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

// Lets the test switch ReClock's presence on and off.
class Present : public ReClockPresence {
 public:
  bool ReClockPresent() override { return present; }
  bool present = false;
};

TEST(RegistryReClock, CacheClearedLimitsReadAndTheResultingRate) {
  MemoryRegistry reg;
  Present p;
  RegistryReClock rc(reg, p);
  // With both keys absent, both limits are clamped up to 1.
  rc.ReadSpeeds();
  EXPECT_EQ(rc.SlowdownPercent(), 1);  // absent keys
  EXPECT_EQ(rc.SpeedupPercent(), 1);
  reg.WriteDword(RegRoot::CurrentUser, "Software\\ReClock\\Config", "AcceptedMediaSlowdownPCM", 0);
  reg.WriteDword(RegRoot::CurrentUser, "Software\\ReClock\\Config", "AcceptedMediaSpeedupPCM", 25);
  reg.WriteString(RegRoot::CurrentUser, "Software\\ReClock\\Cache", "C:\\a.mkv", "x");
  // ReadSettings empties the Cache key. ReadSpeeds then clamps 0 to 1 and 25 to 10.
  rc.ReadSettings();
  rc.ReadSpeeds();
  EXPECT_EQ(rc.SlowdownPercent(), 1);
  EXPECT_EQ(rc.SpeedupPercent(), 10);
  const auto names = reg.ValueNames(RegRoot::CurrentUser, "Software\\ReClock\\Cache");
  EXPECT_TRUE(names.empty());
  // With ReClock absent, the refresh rate passed in comes back as it is. With ReClock present,
  // 23.976 becomes 24 through the doubled refresh.
  EXPECT_DOUBLE_EQ(rc.ResultingRate(59.94, 60), 59.94) << "without ReClock in the player: Fres";
  p.present = true;
  EXPECT_DOUBLE_EQ(rc.ResultingRate(23.976, 60), 24);
}

}  // namespace
}  // namespace zir
