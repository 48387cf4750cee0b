// The frame-rate monitor over readings the tests choose: ten readings make one evaluation.
#include "media/frame_rate_monitor.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

class RateMonitorTest : public ::testing::Test {
 protected:
  RateMonitorTest() {
    SetAnsiCodePage(1251);
    fs.AddDir("C:\\Logs");
    log.SetPath("C:\\Logs\\Log.txt");
    MediaInfo& m = s.media;
    m.FPS = m.previousFps = m.initialFps = 25;
    m.num = 2;
    m.den = 1;
  }
  // One evaluation: ten equal readings.
  RateStep Eval(double rate) {
    RateStep last;
    for (int i = 0; i < 10; ++i) {
      tick.reading = rate;
      last = monitor.Step(s, tick);
    }
    return last;
  }
  std::string LogText() { return AnsiToUtf8(fs.Content("C:\\Logs\\Log.txt")); }

  MemoryFileSystem fs;
  ManualClock clock;
  Log log{fs, clock};
  IdentityTranslator tr;
  RateMonitor monitor{log, clock, tr};
  VideoSession s;
  RateTick tick{0, 1.0};
};

TEST_F(RateMonitorTest, TenEqualReadingsAverageToThemAndChangeNothing) {
  const RateStep r = Eval(25);
  EXPECT_FALSE(r.rateChanged);
  EXPECT_FALSE(r.reapply);
  EXPECT_FALSE(monitor.Pending());
  EXPECT_EQ(s.media.fpsCount, 10);
  EXPECT_DOUBLE_EQ(s.media.fpsSum, 250);
}

TEST_F(RateMonitorTest, AnOffMonitorKeepsNoSums) {
  tick.deltaFps = 0;
  Eval(30);
  EXPECT_EQ(s.media.fpsCount, 0);
  EXPECT_DOUBLE_EQ(s.media.FPS, 25);
}

TEST_F(RateMonitorTest, AnAverageOfMixedReadingsBecomesTheRateAndTheOutputRate) {
  for (double r : {24.0, 26.0, 24.0, 26.0, 24.0, 26.0, 24.0, 26.0, 24.0, 26.5}) {
    tick.reading = r;
    monitor.Step(s, tick);
  }
  EXPECT_DOUBLE_EQ(s.media.FPS, 25.05);
  EXPECT_DOUBLE_EQ(s.media.Fres, 50.1);
}

// What the steps make of a drop followed by a rise: the drop is the first change of its episode, so its
// direction is 1 (not 3) and it becomes the FalseVFR note; the rise is change #2, direction 2 (not 4),
// and logging it flushes the note as its own line.
TEST_F(RateMonitorTest, ADropThenARiseGivesDirectionsOneThenTwoAndFlushesTheNote) {
  Eval(20);
  EXPECT_EQ(monitor.Direction(), 1);
  EXPECT_EQ(monitor.Counter(), 1);
  EXPECT_EQ(monitor.Note(), " -Dwn-> 20");
  EXPECT_EQ(s.media.fpsCount, 0) << "a FalseVFR start resets the rate sum";
  Eval(25);
  EXPECT_EQ(monitor.Direction(), 2);
  EXPECT_EQ(monitor.Counter(), 2);
  EXPECT_EQ(monitor.Note(), "");
  const std::string log = LogText();
  EXPECT_NE(log.find("; FalseVFR ffdShow-частота: -Dwn-> 20 fps\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("; это изменение #2. ffdShow-частота: 25"), std::string::npos) << log;
  EXPECT_LT(log.find("FalseVFR"), log.find("это изменение #2"));
}

TEST_F(RateMonitorTest, DirectionStates) {
  struct Case {
    std::vector<double> rates;
    int direction, counter;
  };
  const Case cases[] = {
      {{30}, 2, 1},              // a rise starts an episode going up
      {{20}, 1, 1},              // a drop below the start, down
      {{30, 27}, 2, 2},          // a drop that stays above the start keeps the direction
      {{30, 20}, 3, 2},          // up, then down below the start: 3
      {{30, 20, 30}, 4, 3},      // up, down, up: 3 then 4
      {{30, 20, 30, 20, 30}, 3, 1},  // the fifth change restarts the counter and keeps the direction
  };
  for (const Case& c : cases) {
    RateMonitor m(log, clock, tr);
    VideoSession v;
    v.media.FPS = v.media.previousFps = v.media.initialFps = 25;
    for (double r : c.rates)
      for (int i = 0; i < 10; ++i) m.Step(v, RateTick{r, 1.0});
    EXPECT_EQ(m.Direction(), c.direction) << c.rates.size();
    EXPECT_EQ(m.Counter(), c.counter) << c.rates.size();
  }
}

TEST_F(RateMonitorTest, ARateNearTheRefreshIsNeverAChange) {
  s.media.MonFreqD3D = 50;
  Eval(47.5);  // 0.95 x 50
  EXPECT_FALSE(monitor.Pending());
  Eval(47.4);
  EXPECT_TRUE(monitor.Pending());
}

TEST_F(RateMonitorTest, WithoutDoublingTheWarningComesAtTheSeventhChangeAndTheClearAtTheTenth) {
  s.media.initialFps = 10;
  std::vector<RateStep> steps;
  for (double r = 30; r >= 11.9; r -= 2) steps.push_back(Eval(r));  // 30, 28, ... 12: ten changes
  ASSERT_EQ(steps.size(), 10u);
  for (size_t i = 0; i < 6; ++i) EXPECT_FALSE(steps[i].warnVariable) << i;
  EXPECT_TRUE(steps[6].warnVariable);
  EXPECT_NE(steps[6].osdText.find("Обнаружена переменная частота кадров (18 fps)\n"), std::string::npos);
  EXPECT_FALSE(steps[8].clearOsd);
  EXPECT_TRUE(steps[9].clearOsd);
  EXPECT_EQ(monitor.Counter(), 1);
}

TEST_F(RateMonitorTest, WithDoublingTheFourthChangeWarnsAndSetsUpAgain) {
  tick.frameDoubling = true;
  s.media.initialFps = 10;
  RateStep r;
  for (double rate : {30.0, 28.0, 26.0}) EXPECT_FALSE(Eval(rate).warnDoubling);
  r = Eval(24);
  EXPECT_TRUE(r.warnDoubling);
  EXPECT_TRUE(r.reapply);
  EXPECT_EQ(r.osdText, "Переменная частота кадров\nВключен режим аварийного удвоения");
}

TEST_F(RateMonitorTest, AnEpisodeEndsAfterItsTimeoutAndTheSettledRateIsSetUp) {
  tick.indexA = 0.95;
  tick.indexB = 1.5;
  Eval(30);
  Eval(30);
  clock.Advance(2000);
  EXPECT_FALSE(Eval(30).reapply);
  clock.Advance(1000);
  const RateStep r = Eval(30);
  EXPECT_TRUE(r.reapply);
  EXPECT_FALSE(monitor.Pending());
  const std::string log = LogText();
  const size_t note = log.find("; FalseVFR ffdShow-частота: -Up-> 30 fps\r\n");
  ASSERT_NE(note, std::string::npos) << log;
  EXPECT_NE(log.find("; сброс интервала\r\n", note), std::string::npos) << log;
  EXPECT_NE(log.find("ffdShow-частота стабилизировалась: 30 fps. ZIR-индекс: 0.95/1.50"), std::string::npos) << log;
  EXPECT_FALSE(Eval(30).reapply) << "one set-up per episode";
}

TEST_F(RateMonitorTest, ASeekForgetsTheEpisodeInProgress) {
  Eval(30);
  ASSERT_TRUE(monitor.Pending());
  monitor.ClearPending();
  EXPECT_FALSE(monitor.Pending());
}

// The correction of the figures that qualify: only a 720x480 frame, and only once the video has played
// for more than a second.
TEST(SoftTelecine, TheCorrectionWantsNtscAndMoreThanASecondPlayed) {
  struct Case {
    int width, height;
    double played;
    double factor;
  };
  const Case cases[] = {{720, 480, 5, 0.8}, {720, 480, 1.01, 0.8}, {720, 480, 1.0, 1.0},
                        {720, 480, 0, 1.0}, {720, 576, 5, 1.0},    {1280, 720, 5, 1.0}};
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    ManualClock clock;
    Log log{fs, clock};
    IdentityTranslator tr;
    RateMonitor monitor{log, clock, tr};
    VideoSession s;
    s.media.FPS = s.media.previousFps = s.media.initialFps = 29.97;
    s.media.Xish = c.width;
    s.media.Yish = c.height;
    s.media.num = 2;
    s.media.den = 1;
    RateTick t{29.97, 1.0};
    t.indexA = 0.8;
    t.indexB = 1.0;
    t.playStatistic = c.played;
    for (int i = 0; i < 10; ++i) monitor.Step(s, t);
    EXPECT_DOUBLE_EQ(s.media.softTelecine, c.factor) << c.width << "x" << c.height << " " << c.played;
  }
}

TEST(SoftTelecine, TheFactorTheIndexPoints) {
  struct Case {
    double a, b, factor, expected;
  };
  const Case cases[] = {
      {1.0, 1.0, 1.0, 0},       // the decoder keeps pace: nothing to correct
      {0.8, 1.0, 1.0, 0.8},     // (0.8 + 0.8) / 2 = 0.8
      {1.2, 1.0, 1.0, 1.2},     // (1.2 + 1.2) / 2 = 1.2
      {0.8, 1.0, 0.8, 0},       // already 0.8, and 1.2 does not fit
      {0.85, 1.0, 1.0, 0},      // (0.85 + 1) / 2 is within 0.09 of 1: no sign of a wrong rate
      {0.5, 3.0, 1.0, 0},       // neither fits
      {1.02, 0.5, 1.0, 0},      // A within 0.05 of 1
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(SoftTelecineFactor(c.a, c.b, c.factor), c.expected) << c.a << " " << c.b;
}

}  // namespace
}  // namespace zir
