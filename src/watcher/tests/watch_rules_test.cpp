/*
 * Table-driven tests of the watcher's rules: the start delay's target and its ticks, seek
 * detection and frame-counter limits, when smoothing resumes after a seek or pause, the wait after
 * a sleep, tick gaps and played seconds. Most tests loop over a case table and stream the inputs
 * on failure so a broken row can be found. The wait-after-sleep test builds fakes around one
 * ManualClock and one sleeping flag, so the pump's waits move time and can put the computer back
 * to sleep while WaitAfterSleep runs.
 */
#include "watcher/watch_rules.h"

#include <gtest/gtest.h>

namespace zir {
namespace {

TEST(StartDelay, ALibraryFailureRaisesTheDelayToItsFloorOnly) {
  struct Case {
    int setting;
    bool failed;
    int target;
  };
  // A failure lifts a setting of 0 or 2000 to 5001 but leaves 8000 alone, and without a failure
  // the setting passes through unchanged.
  for (const Case& c : {Case{0, false, 0}, Case{0, true, 5001}, Case{2000, true, 5001}, Case{8000, true, 8000},
                        Case{8000, false, 8000}})
    EXPECT_EQ(StartDelayTarget(c.setting, c.failed), c.target) << c.setting << " " << c.failed;
}

TEST(StartDelay, TheDelayRunsUntilTheWaitReachesTheTargetThenStartsAgain) {
  struct Case {
    int waited, target;
    bool over;
    int waitedAfter;
  };
  // Each call adds the 500 ms step until the target is reached: 1500 of 2000 becomes 2000 and is
  // not over, then 2000 of 2000 is over and resets to zero.
  const Case cases[] = {
      {0, 0, true, 0},          // no delay: the first tick sets up
      {0, 2000, false, 500},    // the first tick of two seconds
      {1500, 2000, false, 2000},
      {2000, 2000, true, 0},    // the fifth tick: over, and the next video waits from zero
      {2500, 2000, true, 0},    // a target lowered meanwhile
  };
  for (const Case& c : cases) {
    const StartDelayTick t = NextStartDelayTick(c.waited, c.target, 500);
    EXPECT_EQ(t.over, c.over) << c.waited << "/" << c.target;
    EXPECT_EQ(t.waitedMs, c.waitedAfter) << c.waited << "/" << c.target;
  }
}

TEST(Seek, BackMoreThanTwoFramesOrForwardFasterThanAThousandFramesASecond) {
  struct Case {
    int64_t previous, value, elapsedMs;
    SeekKind kind;
  };
  // From 100 in 90 ms, at most 90 frames forward is allowed, so 190 is playing and 191 a forward
  // seek; 98 is two frames back and still jitter, while 97 is three back.
  const Case cases[] = {
      {100, 102, 90, SeekKind::None},      // playing
      {100, 100, 90, SeekKind::None},      // paused
      {100, 98, 90, SeekKind::None},       // the decoder's jitter
      {100, 97, 90, SeekKind::Back},
      {100, 0, 90, SeekKind::Back},
      {100, 190, 90, SeekKind::None},      // exactly a thousand a second
      {100, 191, 90, SeekKind::Forward},
      {100, 5000, 0, SeekKind::None},      // no time passed: no rate to judge
  };
  for (const Case& c : cases)
    EXPECT_EQ(SeekOf(c.previous, c.value, c.elapsedMs), c.kind) << c.previous << " -> " << c.value << " in " << c.elapsedMs;
}

TEST(Seek, ACounterBeyondADayAt60IsNotAPosition) {
  EXPECT_TRUE(FrameCounterValid(0));
  EXPECT_TRUE(FrameCounterValid(kLargestFrameCounter));
  EXPECT_FALSE(FrameCounterValid(kLargestFrameCounter + 1));
  EXPECT_FALSE(FrameCounterValid(-1));
}

TEST(Seek, SmoothingComesBackAfterTheDelayAndALongPauseOnlyWithADelay) {
  // With 2 as the last argument, 1999 is not yet over and 2000 is, while all zeros are over at
  // once.
  EXPECT_FALSE(SeekPauseOver(1999, 0, 2));
  EXPECT_TRUE(SeekPauseOver(2000, 0, 2));
  EXPECT_TRUE(SeekPauseOver(0, 0, 0));
  struct Case {
    int delay;
    double paused;
    bool tooLong;
  };
  // A delay of zero or below never makes a pause too long, and a delay of 20 is exceeded only
  // above 20.
  for (const Case& c : {Case{0, 1000, false}, Case{20, 20, false}, Case{20, 21, true}, Case{-5, 100, false}})
    EXPECT_EQ(PauseTooLong(c.delay, c.paused), c.tooLong) << c.delay << " " << c.paused;
}

// The pumped wait moves the clock; the signal arrives at its step, the power messages may put the
// computer to sleep again at theirs.
class StepPump : public PumpedWaiter {
 public:
  StepPump(ManualClock& clock, bool& sleeping) : clock_(clock), sleeping_(sleeping) {}
  // Advancing by exactly the requested time lets WaitAfterSleep see its limit approach, and the
  // wait numbered sleepAtWait flips the shared flag it watches.
  void PumpedWait(int ms) override {
    clock_.Advance(ms);
    if (++waits == sleepAtWait) sleeping_ = true;
  }
  int waits = 0;
  int sleepAtWait = -1;

 private:
  ManualClock& clock_;
  bool& sleeping_;
};

class CountingLoad : public NullLoadSampler {
 public:
  void TakeSample() override { ++samples; }
  int samples = 0;
};

class SignalAt : public WakeSignal {
 public:
  explicit SignalAt(int at) : at_(at) {}
  void Start() override { ++starts; }
  // Every ask is counted, so the signal arrives from the at_-th ask onward, and an at_ of 0 never
  // arrives.
  bool Arrived() override { return ++asked >= at_ && at_ > 0; }
  int starts = 0, asked = 0;

 private:
  int at_;
};

TEST(WakeWait, WaitsInStepsUntilTheSignalASleepOrTheLimit) {
  struct Case {
    const char* what;
    int arrivesAtAsk;  // 0: never
    int sleepAtWait;   // -1: never
    bool sleepingBefore;
    bool arrived;
    int waits;
  };
  // The signal is asked once before any step and once after each, so arriving at the third ask
  // takes two steps; 2000 ms in steps of 500 gives the four steps of the limit.
  const Case cases[] = {
      {"at once", 1, -1, false, true, 0},
      {"after two steps", 3, -1, false, true, 2},
      {"never: the limit of 2000 ms is four steps", 0, -1, false, false, 4},
      {"asleep again during the wait", 0, 2, false, false, 2},
      {"asleep before it", 1, -1, true, false, 0},
  };
  for (const Case& c : cases) {
    ManualClock clock;
    bool sleeping = c.sleepingBefore;
    StepPump pump(clock, sleeping);
    pump.sleepAtWait = c.sleepAtWait;
    CountingLoad load;
    SignalAt signal(c.arrivesAtAsk);
    EXPECT_EQ(WaitAfterSleep(clock, pump, load, sleeping, 2000, signal), c.arrived) << c.what;
    EXPECT_EQ(pump.waits, c.waits) << c.what;
    EXPECT_EQ(load.samples, c.waits) << c.what << ": one load sample after each step";
    // Start runs once per wait, even when the computer was already asleep and no step was taken.
    EXPECT_EQ(signal.starts, 1) << c.what;
  }
}

TEST(WaitTickGap, ALongGapOrAClockGoingBackCountsOnlyOverATimeTheTimerRan) {
  struct Step {
    const char* what;
    bool off;         // the timer was off at this moment (another timer's tick)
    int64_t atMs;     // local time
    bool gap;         // for a tick: it follows a sleep or a clock change
  };
  const Step steps[] = {
      {"the first tick", false, 1000000, false},
      {"half a second later", false, 1000500, false},
      {"the longest gap that is none", false, 1000500 + kWaitTickGapMs, false},
      {"a millisecond more", false, 1000501 + 2 * kWaitTickGapMs, true},
      {"a video starts: the timer goes off", true, 1000600 + 2 * kWaitTickGapMs, false},
      {"the video plays on", true, 1900000, false},
      {"the first tick after it", false, 1900400, false},
      {"the clock goes back", false, 1000000, true},
      {"and on from there", false, 1000500, false},
  };
  // One object runs through all steps in order, since each answer depends on the moments recorded
  // before it.
  WaitTickGap g;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.off) g.Off(s.atMs);
    else EXPECT_EQ(g.Tick(s.atMs), s.gap);
  }
}

TEST(WatchRules, PlayedSecondsAreTheCounterOverTheRate) {
  struct Case {
    int64_t counter;
    double fps;
    double seconds;
  };
  // A counter out of range or a rate of zero or below gives 0, while the largest counter at 60
  // frames a second gives 86400 seconds.
  const Case cases[] = {{50, 25, 2},   {30, 29.97, 30 / 29.97}, {0, 25, 0},     {-1, 25, 0},
                        {100, 0, 0},   {100, -25, 0},           {kLargestFrameCounter + 1, 25, 0},
                        {kLargestFrameCounter, 60, 86400}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(PlayedSeconds(c.counter, c.fps), c.seconds) << c.counter << " " << c.fps;
}

}  // namespace
}  // namespace zir
