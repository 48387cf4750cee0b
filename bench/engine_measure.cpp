/*
 * Measures what the engine benchmarks share: the process's processor time, the one-minute load,
 * the quick block-matching test's mark and one script's output rate. The platform branches supply
 * the processor clock, the processor count and the mark's scale; the rest is common. RunScript
 * brackets its counted frames with CpuSeconds and the steady clock and samples Load1 before and
 * after, so each ScriptRun carries both rates.
 */
#include "bench/engine_measure.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <fstream>

#include "profiles/mvtools_cost.h"
#include "tests/engine/avs_runner.h"
#include "zirassist/block_match.h"

namespace zir::enginebench {

namespace {
using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }
}  // namespace

#ifdef _WIN32
double CpuSeconds() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  // FILETIME counts 100-ns units in two 32-bit halves; joined and divided by 1e7 they give
  // seconds.
  auto seconds = [](const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7; };
  return seconds(kernel) + seconds(user);
}
// Under Wine the Unix root is drive Z:.
const char* const kLoadAverage = "Z:\\proc\\loadavg";
int Processors() {
  SYSTEM_INFO si{};
  GetSystemInfo(&si);
  return std::max<int>(1, static_cast<int>(si.dwNumberOfProcessors));
}
int CpuMarkOf(int quickTestMark) { return quickTestMark; }
int ReferenceMarkOfThisBuild() { return kMvCostReferenceMark; }
#else
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}
const char* const kLoadAverage = "/proc/loadavg";
int Processors() { return std::max<int>(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN))); }
int CpuMarkOf(int quickTestMark) { return ManagerMarkOfNative(quickTestMark); }
int ReferenceMarkOfThisBuild() { return kMvCostReferenceNativeMark; }
#endif

double Load1() {
  std::ifstream in(kLoadAverage);
  double l = 0;
  in >> l;
  return l;
}

int QuickTestMark() {
  // Function-local statics are built once per process, so later calls time only the matching.
  static const assist::Frame ref = assist::SyntheticFrame(160, 96, 2026);
  static const assist::Frame cur = assist::Shifted(ref, 3, -2);
  // The manager takes the best of three runs of the test, each the fastest of 60 passes.
  double best = 1e9;
  for (int i = 0; i < 180; ++i) {
    const auto t0 = Clock::now();
    assist::MatchBlocks(ref, cur, 16, 8, 3, -2);
    best = std::min(best, SecondsSince(t0));
  }
  // The mark is 2.5 / best seconds: a best pass of 2.5 ms gives 1000, one of 1.25 ms gives 2000;
  // the 1e-6 floor keeps a zero reading from dividing by zero.
  return static_cast<int>(2.5 / (std::max(best, 1e-6) * 1000.0) * 1000.0);
}

ScriptRun RunScript(const enginetest::VideoCase& v, const std::string& script, double seconds, int minFrames) {
  using namespace enginetest;
  ScriptRun r;
  Runner engine;
  if (!engine.ok() || !engine.LoadPlugin(MvToolsPath())) {
    r.error = engine.error();
    return r;
  }
  SceneSpec scene = SceneFor(v);
  // A long source lets the loop end on its time budget rather than the clip's end, though it still
  // stops at `total`.
  scene.frames = 100000;
  scene.vx = 4;
  scene.vy = 2;
  if (!engine.ProvideSource(scene) || !engine.Run(script)) {
    r.error = engine.error();
    return r;
  }
  const int total = engine.Info().frames;
  int n = 0;
  // Frames 0 and 1 warm the chain and are left out of the counts and times.
  for (; n < 2; ++n)
    if (!engine.GetFrame(n)) {
      r.error = engine.error();
      return r;
    }
  r.load = Load1();
  const double c0 = CpuSeconds();
  const auto t0 = Clock::now();
  // Runs until both the seconds of processor time and minFrames are reached, whichever comes
  // later.
  while ((CpuSeconds() - c0 < seconds || r.frames < minFrames) && n < total) {
    if (!engine.GetFrame(n++)) {
      r.error = engine.error();
      return r;
    }
    ++r.frames;
  }
  r.cpu = CpuSeconds() - c0;
  r.wall = SecondsSince(t0);
  r.load = std::max(r.load, Load1());
  r.ok = true;
  return r;
}

}  // namespace zir::enginebench
