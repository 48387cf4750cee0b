/*
 * Table-driven checks of the rules the sampler builds on: the majority vote that decides when to
 * warn, the rate, index and pause arithmetic, folding threads into graph groups, the fixed-size
 * history ring, memory windows and the choice of baseline, period records and their log block, the
 * memory guard, and splitting a detection reading into per-thread usage. Each function is tested
 * in isolation with hand-traced numbers, so a changed threshold or format fails a case that names
 * its input.
 */
#include "performance/load_rules.h"
#include "performance/load_readings.h"

#include <gtest/gtest.h>

#include <vector>

namespace zir {
namespace {

// The identity translator leaves texts untranslated, so log blocks compare against the source
// strings.
const IdentityTranslator kTr;

struct VoteCase {
  const char* name;
  int length;
  std::vector<double> indexes;  // one vote each, oldest first
  // The answer returned by the last vote in the sequence.
  VoteAnswer last;
};

TEST(LoadVoteTest, WarnsOnAStrictMajorityOfSlowSamples) {
  // An index below 0.95 is slow, and an index of 0.1 or less counts as a pause that clears the
  // vote rather than warns. Only the last `length` votes count, and a warning needs Need() of them
  // to be slow.
  const std::vector<VoteCase> cases = {
      {"six slow of ten warn", 10, {1, 1, 1, 1, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, VoteAnswer::Index},
      {"five slow of ten do not", 10, {1, 1, 1, 1, 1, 0.5, 0.5, 0.5, 0.5, 0.5}, VoteAnswer::None},
      {"slow samples pushed out of the window no longer count", 4,
       {0.5, 0.5, 0.5, 1, 1, 1, 1, 0.5}, VoteAnswer::None},
      {"three slow of five warn", 5, {0.5, 1, 0.5, 1, 0.5}, VoteAnswer::Index},
      {"a length of 0 is taken as 1", 0, {0.5}, VoteAnswer::Index},
      {"0.95 itself is not slow", 1, {0.95}, VoteAnswer::None},
      {"an index of 0.1 stands: the vote clears", 10, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.1}, VoteAnswer::Clear},
      {"0.11 plays and is slow", 1, {0.11}, VoteAnswer::Index},
  };
  const LoadSettings s;
  for (const auto& c : cases) {
    LoadVote vote(c.length);
    VoteAnswer a = VoteAnswer::None;
    // Every vote passes a CPU load of 10, the default settings, a speed factor of 1.0 and
    // smoothing that is not stopped, and only the final answer is kept.
    for (double index : c.indexes) a = vote.Vote(index, 10, s, 1.0, false);
    EXPECT_EQ(a, c.last) << c.name;
  }
}

TEST(LoadVoteTest, NeedIsMoreThanHalf) {
  // Need is half the window rounded down, plus one: 10 needs 6 and 9 needs 5. A length of 0 acts
  // as 1, and anything above 255 acts as 255, so 1000 needs 128.
  const std::vector<std::pair<int, int>> cases = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {9, 5}, {10, 6}, {255, 128}, {1000, 128}};
  for (auto [length, need] : cases) EXPECT_EQ(LoadVote(length).Need(), need) << length;
}

TEST(LoadVoteTest, OverloadWarnsWhenTheIndexHoldsAndAStoppedSmoothingNeverWarns) {
  const LoadSettings s;
  LoadVote vote(10);
  VoteAnswer a = VoteAnswer::None;
  // The index holds at 1.0 while the load is 95, so the majority answer blames the CPU instead of
  // the index.
  for (int i = 0; i < 6; ++i) a = vote.Vote(1.0, 95, s, 1.0, false);
  EXPECT_EQ(a, VoteAnswer::Cpu);
  LoadVote stopped(10);
  for (int i = 0; i < 10; ++i) a = stopped.Vote(0.5, 95, s, 1.0, true);
  EXPECT_EQ(a, VoteAnswer::None);
  // ReClock's speed-up raises the bar: 0.97 is slow when the video runs 4 % faster.
  LoadVote sped(1);
  // The slow threshold scales with the speed factor: 0.95 × 1.04 = 0.988, which is above 0.97, and
  // a window of 1 needs a single vote.
  EXPECT_EQ(sped.Vote(0.97, 0, s, 1.04, false), VoteAnswer::Index);
}

TEST(IndexRulesTest, RateIndexAndPause) {
  struct Case { int frames; double seconds, fps; double rate, index; uint8_t byte; bool paused; };
  const std::vector<Case> cases = {
      {24, 1.0, 24, 100, 1.0, 100, false},
      {60, 1.0, 24, 250, 2.5, 200, false},  // stored as 200, shown as 2.5x
      {12, 1.0, 24, 50, 0.5, 50, false},
      {24, 0.0, 24, 0, 0, 0, true},         // no interval
      {24, 1.0, 0, 0, 0, 0, true},          // no frame rate
      {-24, 1.0, 24, -100, 0, 0, true},
      {2400, 0.5, 24, 20000, 9.99, 200, false},
  };
  for (const auto& c : cases) {
    // The rate is frames / seconds / fps × 100, so 60 frames in one second at 24 fps is 250 %. For
    // 2400 frames in half a second, the rate is 20000 %; the index caps it at 9.99 and the byte at
    // 200. A negative rate gives index 0.
    const double rate = RatePercent(c.frames, c.seconds, c.fps);
    EXPECT_DOUBLE_EQ(rate, c.rate) << c.frames << "/" << c.seconds;
    EXPECT_DOUBLE_EQ(IndexOfRate(rate), c.index) << c.frames;
    EXPECT_EQ(PercentByte(rate), c.byte) << c.frames;
    EXPECT_EQ(IsPausedIndex(IndexOfRate(rate)), c.paused) << c.frames;
  }
  EXPECT_TRUE(IsPausedIndex(0.1));
  EXPECT_FALSE(IsPausedIndex(0.11));
}

TEST(GraphGroupingTest, ThreadsFoldIntoAtMostTwelveGraphs) {
  // At 2 per group, 25 threads would still need 13 graphs, so the group size doubles to 4 and
  // yields 7 groups.
  const std::vector<std::array<int, 3>> cases = {{0, 1, 1}, {1, 1, 1}, {8, 8, 1}, {12, 12, 1}, {16, 8, 2}, {24, 12, 2}, {25, 7, 4}, {32, 8, 4}};
  for (auto [threads, groups, per] : cases) {
    EXPECT_EQ(GraphGroupingOf(threads).groups, groups) << threads;
    EXPECT_EQ(GraphGroupingOf(threads).perGroup, per) << threads;
  }
}

TEST(HistoryRingTest, The1537thSampleOverwritesTheFirstPlace) {
  HistoryRing ring;
  // Advance moves on before the caller writes, so start-up leaves place 0 empty and 1535 advances
  // fill places 1 to 1535.
  for (int i = 1; i <= kHistorySize - 1; ++i) ring.Advance().interval = i;
  EXPECT_EQ(ring.Position(), 1535);
  EXPECT_EQ(ring.Back(1535).interval, 0);  // the place start-up left empty
  ring.Advance().interval = 1536;
  EXPECT_EQ(ring.Position(), 0);
  EXPECT_EQ(ring.Latest().interval, 1536);
  EXPECT_EQ(ring.Back(1).interval, 1535);
  // Back wraps modulo the ring size, so going kHistorySize + 1 back lands on the same record as
  // going 1 back.
  EXPECT_EQ(ring.Back(kHistorySize + 1).interval, 1535);
}

TEST(MemoryWindowTest, FiveSamplesWithMemoryAndNoBoundary) {
  HistoryRing ring;
  // The window covers the last five records: their mean is 100, and the spread is the largest
  // minus the smallest value, 102 - 98 = 4.
  for (uint16_t m : {100, 102, 98, 100, 100}) ring.Advance().memory = m;
  MemoryWindow w = MemoryWindowOf(ring);
  ASSERT_TRUE(w.valid);
  EXPECT_DOUBLE_EQ(w.mean, 100);
  EXPECT_DOUBLE_EQ(w.spread, 4);
  ring.Advance().memory = 0;
  // A zero memory reading anywhere in the window invalidates it, and it takes five fresh non-zero
  // samples to become valid again.
  EXPECT_FALSE(MemoryWindowOf(ring).valid);
  for (int i = 0; i < 4; ++i) ring.Advance().memory = 100;
  EXPECT_FALSE(MemoryWindowOf(ring).valid);
  ring.Advance().memory = 100;
  EXPECT_TRUE(MemoryWindowOf(ring).valid);
  ring.Latest().kind = SampleKind::PeriodBoundary;
  EXPECT_FALSE(MemoryWindowOf(ring).valid);
}

TEST(MemoryWindowTest, TheSteadiestWindowOfTheFirstThirtySecondsIsTheBaseline) {
  PeriodRecord p;
  p.seconds = 5;
  // Each valid window before thirty seconds replaces the baseline only if its spread is smaller.
  // The 10-second window with spread 2 wins, while the latest window's mean always becomes the
  // current memory.
  AddMemoryWindow(p, {true, 100, 8});
  p.seconds = 10;
  AddMemoryWindow(p, {true, 120, 2});
  p.seconds = 12;
  AddMemoryWindow(p, {true, 130, 4});  // less steady
  p.seconds = 31;
  AddMemoryWindow(p, {true, 500, 0});  // too late
  EXPECT_DOUBLE_EQ(p.baselineMemory, 120);
  EXPECT_DOUBLE_EQ(p.baselineSeconds, 10);
  EXPECT_DOUBLE_EQ(p.memory, 500);
}

TEST(PeriodsTest, PeriodsShorterThanThreeSecondsAreDropped) {
  for (auto [seconds, filed] : std::vector<std::pair<double, bool>>{{2.5, false}, {3.0, true}}) {
    Periods ps;
    // AddInterval adds seconds, frames and the frame rate to the record, and CloseRunning files
    // the record only if it lasted at least three seconds. Either way it opens a fresh running
    // period with the new title and media value and no baseline spread.
    AddInterval(ps.Running(), seconds, 60, 24);
    EXPECT_EQ(ps.CloseRunning("next", 7, 8), filed) << seconds;
    EXPECT_DOUBLE_EQ(ps.At(1).seconds, filed ? seconds : 0) << seconds;
    EXPECT_EQ(ps.Running().title, "next");
    EXPECT_EQ(ps.Running().media1, 7);
    EXPECT_DOUBLE_EQ(ps.Running().baselineSpread, kNoSpread);
  }
}

TEST(PeriodsTest, ThirtyPeriodsAreKeptNewestFirst) {
  Periods ps;
  // Thirty-two records are filed, but only thirty are kept, newest first: At(1) holds the 32nd and
  // At(30) the 3rd.
  for (int i = 1; i <= 32; ++i) {
    AddInterval(ps.Running(), 3, i, 24);
    ps.CloseRunning("", 1, 1);
  }
  EXPECT_EQ(ps.At(1).frames, 32);
  EXPECT_EQ(ps.At(30).frames, 3);
}

TEST(PeriodsTest, AClickSelectsThePeriodItFallsIn) {
  Periods ps;
  for (int i = 0; i < 10; ++i) AddInterval(ps.Running(), 1, 24, 24);
  ps.CloseRunning("", 1, 1);  // record 1: filed now, 10 samples long
  for (int i = 0; i < 5; ++i) {
    AddInterval(ps.Running(), 1, 24, 24);
    // Every sample ages each filed record by one, which sets how far back its columns start.
    ps.AgeFiled();
  }
  // Record 1 was filed five samples ago and covers columns 10..30 back.
  EXPECT_EQ(ps.At(1).age, 5);
  EXPECT_EQ(ps.SelectAt(4), 0);
  EXPECT_EQ(ps.SelectAt(12), 1);
}

TEST(PeriodLogTest, TheBlockOfAClosedPeriod) {
  PeriodRecord p;
  p.title = "1920x1080@23.976";
  // There are 62 one-second intervals with 5 frames at each end and 12 in between, 730 frames in
  // all, against 62 × 24 expected, which is shown as 0.5x. Memory grew 30 MB over the 60 s since
  // the 2 s baseline, so the rate is 30 MB per minute.
  for (int i = 0; i < 62; ++i) AddInterval(p, 1, i == 0 || i == 61 ? 5 : 12, 24);
  p.loadTime = 62 * 0.46;
  p.baselineSeconds = 2;
  p.baselineMemory = 300;
  p.memory = 330;
  EXPECT_EQ(PeriodLogBlock(p, kTr),
            "Показатели производительности:\r\n"
            "  1920x1080@23.976\r\n"
            "  Загрузка ЦП 46%  Длительность: 1:02  ZIR-индекс 0.5x\r\n"
            "  Исп. памяти рост: 30 МБ/мин, было: 300 МБ, стало: 330 МБ");
}

TEST(PeriodLogTest, MemoryWordsAndUnits) {
  struct Case { double memory; const char* text; };
  // With a baseline of 100 MB at time zero and 60 s elapsed, a 0.2 MB change reads as stable and a
  // 10 MB drop as 10 MB per minute. A 300 MB rise is large enough to be given per second, as 5 MB
  // per second.
  const std::vector<Case> cases = {
      {100.2, "стабильно, было: 100 МБ, стало: 100 МБ"},
      {90, "падение: 10 МБ/мин, было: 100 МБ, стало: 90 МБ"},
      {400, "рост: 5 МБ/сек, было: 100 МБ, стало: 400 МБ"},
  };
  for (const auto& c : cases) {
    PeriodRecord p;
    p.seconds = 60;
    p.baselineMemory = 100;
    p.memory = c.memory;
    EXPECT_EQ(MemoryText(p, kTr), c.text);
  }
  EXPECT_EQ(DurationText(59), "0:59");
  // Durations of an hour or more gain an hours field, and a negative duration shows as zero.
  EXPECT_EQ(DurationText(3725), "1:02:05");
  EXPECT_EQ(DurationText(-4), "0:00");
}

TEST(MemoryGuardTest, RestartsOnceWhenTheAddressSpaceRunsLow) {
  MemoryGuardState g;
  g.cap = 1500;
  int32_t remaining = 1500 - 400;
  // The guard fires when remaining falls below the fraction times the room above the baseline,
  // here 0.5 × (1500 - 300) = 600. The caller passes remaining as cap minus memory.
  EXPECT_FALSE(MemoryGuardStep(g, 400, 300, 0.5, remaining));  // 1100 left of 1200 above the baseline
  remaining = 1500 - 1000;
  EXPECT_TRUE(MemoryGuardStep(g, 1000, 300, 0.5, remaining));  // 500 < 600
  EXPECT_TRUE(g.fired);
  EXPECT_FALSE(MemoryGuardStep(g, 1400, 300, 0.5, remaining));
  MemoryGuardState off;
  off.cap = 1500;
  remaining = 10;
  // A fraction of 0 turns the guard off, however little memory is left.
  EXPECT_FALSE(MemoryGuardStep(off, 1490, 300, 0, remaining));
  MemoryGuardState low;  // a cap below the baseline grows in 1 GB steps
  low.cap = 200;
  // Here memory is 300 and the baseline 1500. The cap rises by 1024 twice, from 200 to 2248, to
  // pass the baseline, and remaining is recomputed as 2248 - 300 = 1948, well above 0.5 × 748.
  EXPECT_FALSE(MemoryGuardStep(low, 300, 1500, 0.5, remaining));
  EXPECT_EQ(low.cap, 2248);
  EXPECT_EQ(remaining, 1948);
}

// The sampler's load comes from the hardware detection's reading: its five shares per thread, in order,
// give a thread's load as 100 - idle - DPC - interrupt; a reading with nothing to compare stays empty.
TEST(ThreadUsages, TheDetectionsReadingFeedsTheSamplersLoad) {
  const std::vector<float> reading = {70, 40, 20, 5, 5, /* second thread */ 10, 95, 0, 0, 0};
  const std::vector<ThreadUsage> threads = ThreadUsagesOf(reading);
  ASSERT_EQ(threads.size(), 2u);
  // The shares are in the order idle, kernel, user, DPC, interrupt, so 100 - 70 - 5 - 5 = 20 and
  // 100 - 10 - 0 - 0 = 90.
  EXPECT_DOUBLE_EQ(ThreadLoad(threads[0].idle, threads[0].dpc, threads[0].interrupt), 20);
  EXPECT_DOUBLE_EQ(ThreadLoad(threads[1].idle, threads[1].dpc, threads[1].interrupt), 90);
  EXPECT_DOUBLE_EQ(threads[0].kernel, 40);
  EXPECT_DOUBLE_EQ(threads[0].user, 20);
  EXPECT_TRUE(ThreadUsagesOf({}).empty());
  EXPECT_EQ(ThreadUsagesOf({1, 2, 3, 4, 5, 6}).size(), 1u);  // a partial thread is left out
}

}  // namespace
}  // namespace zir
