/*
 * Table-driven checks of the hardware helpers: cleaning a processor name, folding threads into
 * graph groups, mapping a benchmark mark to a class and reference folder, building the CPU log
 * line, and turning two raw per-thread time snapshots into usage percentages. Each case pairs a
 * fixed input with a hand-worked result, so the tables also serve as the specification of each
 * rule.
 */
#include "performance/hardware_rules.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zir {
namespace {

TEST(HardwareRules, ProcessorName) {
  // The expected names show the rules: only the first "(R)" is removed and later ones stay, "(TM)"
  // and "(tm)" go, as does the word "CPU ", a run of leading spaces shrinks to one, and an empty
  // name stays empty.
  struct Case { const char* registry; const char* shown; } cases[] = {
      {"Intel(R) Core(TM)2 Duo CPU E8400", "Intel Core2 Duo E8400"},
      {"AMD Phenom(tm) II X4 955 Processor", "AMD Phenom II X4 955 Processor"},
      {"Intel(R) Xeon(R) CPU E5-2670 0 @ 2.60GHz", "Intel Xeon(R) E5-2670 0 @ 2.60GHz"},  // first "(R) " only
      {"      Intel(R) Pentium(R) 4 CPU 3.00GHz", " Intel Pentium(R) 4 3.00GHz"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanProcessorName(c.registry), c.shown) << c.registry;
}

TEST(HardwareRules, GraphGrouping) {
  // Threads per group doubles until there are at most twelve groups, and groups is the thread
  // count divided by that, rounded up. For example, 13 threads at 2 per group give 7 groups, and
  // 255 threads at 32 per group give 8. Zero threads still yield one group of one.
  struct Case { int threads, groups, perGroup; } cases[] = {
      {1, 1, 1}, {8, 8, 1}, {12, 12, 1}, {13, 7, 2}, {16, 8, 2}, {24, 12, 2}, {32, 8, 4}, {255, 8, 32}, {0, 1, 1},
  };
  for (const auto& c : cases) {
    const GraphGrouping g = GraphGroupingOf(c.threads);
    EXPECT_EQ(g.groups, c.groups) << c.threads;
    EXPECT_EQ(g.perGroup, c.perGroup) << c.threads;
  }
}

TEST(HardwareRules, ClassAndReferenceSet) {
  // Each upper bound is inclusive: up to 550 is class 1, 1000 is class 2, 1300 is class 3 and 1800
  // is class 4; anything higher is class 5, and a negative mark is class 1.
  struct Case { int mark, cls; } cases[] = {{0, 1}, {550, 1}, {551, 2}, {1000, 2}, {1001, 3}, {1300, 3},
                                            {1301, 4}, {1800, 4}, {1801, 5}, {-5, 1}};
  for (const auto& c : cases) EXPECT_EQ(PerformanceClassOf(c.mark), c.cls) << c.mark;
  EXPECT_EQ(ReferenceSetOf(3, true), "Ref 3\\gpu\\");
  EXPECT_EQ(ReferenceSetOf(1, false), "Ref 1\\cpu\\");
}

TEST(HardwareRules, CpuLogLine) {
  // The thread count is shown only when it is above one, and the parenthesised part only when its
  // text is non-empty. An empty name still keeps the space after the colon.
  EXPECT_EQ(CpuLogLine("Intel Core2 Duo E8400", 2, "512"), "CPU: Intel Core2 Duo E8400 [2 threads] (512)");
  EXPECT_EQ(CpuLogLine("Atom", 1, ""), "CPU: Atom");
  EXPECT_EQ(CpuLogLine("", 4, ""), "CPU:  [4 threads]");
}

TEST(HardwareRules, UsageFromRawSnapshots) {
  // Two threads as the system lays them out: five times, an interrupt count, padding.
  auto raw = [](std::initializer_list<int64_t> times) {
    std::string bytes;
    int64_t n = 0;
    for (int64_t t : times) {
      bytes.append(reinterpret_cast<const char*>(&t), 8);
      if (++n % 5 == 0) bytes.append(8, '\0');
    }
    return bytes;
  };
  const std::string a = raw({0, 0, 0, 0, 0, 100, 200, 300, 400, 500});
  // 1000 ms later: thread 0 idle 900 ms (kernel 950 incl. idle), user 50; thread 1 idle 500 ms.
  const std::string b = raw({9000000, 9500000, 500000, 0, 10000, 5000100, 5000200, 5000300, 400, 500});
  const auto before = ParseProcessorTimes(reinterpret_cast<const uint8_t*>(a.data()), a.size());
  const auto now = ParseProcessorTimes(reinterpret_cast<const uint8_t*>(b.data()), b.size() + 0);
  ASSERT_EQ(now.size(), 2u);
  // Times are in 100 ns units, so 9000000 is 900 ms of a 1000 ms interval and gives 90 %. Each
  // thread yields five shares in record order, which is 10 values for two threads.
  const std::vector<float> u = ProcessorUsageOf(before, now, 1000);
  ASSERT_EQ(u.size(), 10u);
  EXPECT_FLOAT_EQ(u[0], 90);
  EXPECT_FLOAT_EQ(u[1], 95);
  EXPECT_FLOAT_EQ(u[2], 50 / 10.0f);
  // An interrupt time of 10000 units is 1 ms, which is 0.1 % of the second.
  EXPECT_FLOAT_EQ(u[4], 0.1f);
  EXPECT_FLOAT_EQ(u[5], 50);
  // MeanIdle averages only the idle shares: (90 + 50) / 2 = 70.
  EXPECT_DOUBLE_EQ(MeanIdle(u), 70);
  // A partial record is ignored; no time passed or a different thread count gives no sample.
  EXPECT_EQ(ParseProcessorTimes(reinterpret_cast<const uint8_t*>(b.data()), b.size() - 1).size(), 1u);
  EXPECT_TRUE(ProcessorUsageOf(before, now, 0).empty());
  EXPECT_TRUE(ProcessorUsageOf(before, {now[0]}, 1000).empty());
}

}  // namespace
}  // namespace zir
