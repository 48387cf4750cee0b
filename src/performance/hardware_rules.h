// Hardware detection's rules, apart from Windows: the processor name as shown, how the thread loads fold
// into graphs, the per-thread load from two snapshots, the machine's class and its reference profile set.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zir {

// The registry's processor name without trademarks, "CPU" and runs of blanks.
std::string CleanProcessorName(std::string name);

// At most 12 graphs: threads are paired, then paired again, until they fit.
struct GraphGrouping {
  int groups = 1;
  int perGroup = 1;
};
GraphGrouping GraphGroupingOf(int threads);

// The "CPU: " log line; `cpuMark` is ZIRMgr.ini's CPU_mark as stored (empty: none yet).
std::string CpuLogLine(const std::string& name, int threads, const std::string& cpuMark);

// One hardware thread's times, in 100-nanosecond units, as the system's processor-performance
// information gives them (kernel time includes idle time).
struct ProcessorTimes {
  int64_t idle = 0, kernel = 0, user = 0, dpc = 0, interrupt = 0;
};
// The system's raw processor-performance records: 48 bytes each (five 64-bit times, an interrupt count,
// padding). A trailing partial record is ignored.
std::vector<ProcessorTimes> ParseProcessorTimes(const uint8_t* bytes, size_t size);

// Five percentages per thread (idle, kernel, user, DPC, interrupt) over `elapsedMs`. Empty when there is
// nothing to compare: no time passed (or the tick counter wrapped), or the thread counts differ.
std::vector<float> ProcessorUsageOf(const std::vector<ProcessorTimes>& before,
                                    const std::vector<ProcessorTimes>& now, int64_t elapsedMs);

// The mean idle percentage over all threads of a ProcessorUsageOf result.
double MeanIdle(const std::vector<float>& usage);

// Class 1..5 from the CPU mark: one more for each of 550, 1000, 1300, 1800 the mark exceeds.
int PerformanceClassOf(int mark);
// The reference profile set of a class under Resources\Profiles, e.g. "Ref 3\gpu\".
std::string ReferenceSetOf(int performanceClass, bool gpu);

}  // namespace zir
