/*
 * Windows-free helpers for hardware detection: the processor name and its log line, folding
 * threads into at most 12 graphs, decoding raw per-thread time records into percentages, and
 * mapping a CPU mark to a class and a reference set folder.
 */
#include "performance/hardware_rules.h"

#include <cmath>
#include <cstring>

#include "common/text.h"

namespace zir {

namespace {
void ReplaceFirst(std::string& s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
}

int64_t Int64At(const uint8_t* p) {
  int64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

constexpr size_t kRecordSize = 48;
}  // namespace

std::string CleanProcessorName(std::string name) {
  ReplaceFirst(name, "(R) ", " ");
  ReplaceFirst(name, "(TM)", "");
  ReplaceFirst(name, "(tm)", "");
  ReplaceFirst(name, " CPU ", " ");
  // Example: "Brand(R) Model(TM) CPU  X" becomes "Brand Model  X" after the replacements above and
  // "Brand Model X" here. Each pass shortens one run, so at most six runs of each width are
  // collapsed.
  for (int i = 0; i < 6; ++i) ReplaceFirst(name, "   ", " ");
  for (int i = 0; i < 6; ++i) ReplaceFirst(name, "  ", " ");
  return name;
}

GraphGrouping GraphGroupingOf(int threads) {
  GraphGrouping g;
  g.groups = threads < 1 ? 1 : threads;
  // Example: 32 threads give 16 groups of 2, then 8 groups of 4. 13 threads give 7 groups of 2,
  // the last group holding a single thread.
  while (g.groups > 12) {
    g.groups = (g.groups + 1) / 2;
    g.perGroup *= 2;
  }
  return g;
}

std::string CpuLogLine(const std::string& name, int threads, const std::string& cpuMark) {
  std::string line = "CPU: " + name;
  if (threads > 1) line += " [" + std::to_string(threads) + " threads]";
  if (!cpuMark.empty()) line += " (" + cpuMark + ")";
  return line;
}

std::vector<ProcessorTimes> ParseProcessorTimes(const uint8_t* bytes, size_t size) {
  std::vector<ProcessorTimes> out;
  // A null buffer, or one shorter than 48 bytes, yields an empty list. The five times are read at
  // offsets 0, 8, 16, 24 and 32 of each record.
  for (size_t at = 0; bytes && at + kRecordSize <= size; at += kRecordSize) {
    const uint8_t* p = bytes + at;
    out.push_back({Int64At(p), Int64At(p + 8), Int64At(p + 16), Int64At(p + 24), Int64At(p + 32)});
  }
  return out;
}

std::vector<float> ProcessorUsageOf(const std::vector<ProcessorTimes>& before,
                                    const std::vector<ProcessorTimes>& now, int64_t elapsedMs) {
  std::vector<float> out;
  if (elapsedMs <= 0 || before.size() != now.size()) return out;
  auto percent = [elapsedMs](int64_t from, int64_t to) {
    // Times come in 100 ns units, so 10000 of them make a millisecond. For example, idle advancing
    // by 4,500,000 over 500 ms gives 450 ms, which is 90%.
    const double ms = std::nearbyint(static_cast<double>(to - from) / 10000.0);
    return static_cast<float>(ms / static_cast<double>(elapsedMs) * 100.0);
  };
  for (size_t i = 0; i < now.size(); ++i) {
    const ProcessorTimes& a = before[i];
    const ProcessorTimes& b = now[i];
    for (float v : {percent(a.idle, b.idle), percent(a.kernel, b.kernel), percent(a.user, b.user),
                    percent(a.dpc, b.dpc), percent(a.interrupt, b.interrupt)})
      out.push_back(v);
  }
  return out;
}

double MeanIdle(const std::vector<float>& usage) {
  const size_t threads = usage.size() / 5;
  if (threads == 0) return 0;
  double sum = 0;
  // The idle share is the first of each thread's five values, and a trailing partial group is
  // ignored.
  for (size_t i = 0; i < threads; ++i) sum += usage[i * 5];
  return sum / static_cast<double>(threads);
}

int PerformanceClassOf(int mark) {
  int cls = 1;
  // A threshold counts only when strictly exceeded: 550 stays class 1, 551 is class 2, and 2000 is
  // class 5.
  for (int threshold : {550, 1000, 1300, 1800})
    if (threshold < mark) ++cls;
  return cls;
}

std::string ReferenceSetOf(int performanceClass, bool gpu) {
  return "Ref " + std::to_string(performanceClass) + "\\" + (gpu ? "gpu" : "cpu") + "\\";
}

}  // namespace zir
