// The cost of the MVTools2 forms the generator writes, in the real engine (AviSynth+ with MVTools2: built
// natively, or for 32-bit Windows and run under Wine, the engine the manager drives), and the fit of the
// cost model (profiles/mvtools_cost.h) to it.
//
// Each form runs over the synthetic moving picture; its cost is the processor time the process spent
// (user + system, read from the kernel) per source frame, so that other programs running on
// the machine at the same time do not count, and the load average is printed beside every figure. The
// coefficients are fitted by least squares on the relative error; the table then shows the model against
// each measurement.
//
//   mvtools_cost_bench [--seconds S] [--quick] [--prefetch]
//     --quick     a smaller design (one size)
//     --prefetch  also the wall-clock rate with Prefetch(2) against one thread, for the Prefetch share
//   mvtools_cost_bench --from FILE
//     the fit again over the table of an earlier run (its rows, as printed), without measuring
//   mvtools_cost_bench --probe [--threads N] [--seconds S] [--share P]
//     one form (1280x720, MBlockFps, blocks 16, pel 2, 5/2): the quick-test mark, the rate the model expects
//     from that mark taken at P % (a machine with that share of this one's processor time), and the rate
//     measured on the wall clock (what a CPU quota limits) and in processor time
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/engine_measure.h"
#include "profiles/mvtools_cost.h"
#include "tests/engine/avs_runner.h"
#include "tests/engine/video_case.h"

namespace {

using namespace zir;
using namespace zir::enginetest;
using namespace zir::enginebench;
using Clock = std::chrono::steady_clock;

struct Sample {
  MvForm form;
  std::string label;
  double cpuPerSource = 0;   // measured, seconds of processor time per source frame
  double wallRate1 = 0, wallRate2 = 0, cpuRate2 = 0;
  double load = 0;
  int mark = 0;              // the quick test's mark around the measurement
};

std::string ProfileOf(const MvForm& f) {
  const char* search = f.search == 5 ? "3" : f.search == 3 ? "4" : "2";
  return std::string("[main]\r\nExMethod=ZirFlow2_") + (f.blocks ? "ByBlock" : "Std") +
         "\r\nExAlgo=2\r\nEx1m=3\r\nExBlend=true\r\nExml=100\r\nExRad=" + std::to_string(f.radius) +
         "p\r\nExBlockSize=" + std::to_string(f.block) + "\r\nExSearch=" + search + "\r\nExRadPel=1\r\nExPel=" +
         std::to_string(f.pel) + "\r\nBadsad=2000:24\r\nExMulti=MON\r\nExDwnResize=NO_PARAM\r\nExRecalc=" +
         (f.recalc ? "true" : "false") + "\r\n";
}

const char* FpsFor(const MvForm& f) {
  // The source rate that gives the ratio on a 60 Hz display.
  if (f.num == 5 && f.den == 2) return "23.976";
  if (f.num == 12 && f.den == 5) return "25";
  if (f.num == 2 && f.den == 1) return "29.97";
  if (f.num == 6 && f.den == 5) return "50";
  return "25";
}

// The video whose generated script has the form: its size, the source rate that gives the ratio, the
// profile that asks for the form.
VideoCase CaseOf(const MvForm& f, int processors) {
  VideoCase v;
  v.width = f.width;
  v.height = f.height;
  v.fps = FpsFor(f);
  v.num = f.num;
  v.den = f.den;
  v.profile = ProfileOf(f);
  v.processors = processors;
  return v;
}

struct Run {
  bool ok = false;
  std::string error;
  double cpuPerSource = 0, wallRate = 0, cpuRate = 0;
};

// Output frames of `script` for at least `seconds` of processor time (two source frames' worth at least).
Run Measure(const VideoCase& v, const std::string& script, double seconds, int outPerSourceNum, int outPerSourceDen) {
  Run r;
  const ScriptRun e = RunScript(v, script, seconds, 2 * outPerSourceNum);
  r.ok = e.ok;
  r.error = e.error;
  if (!e.ok) return r;
  r.cpuPerSource = e.cpu / (e.frames * static_cast<double>(outPerSourceDen) / outPerSourceNum);
  r.wallRate = e.WallFps();
  r.cpuRate = e.CpuFps();
  return r;
}

// Weighted least squares with non-negative coefficients (a term fitted below zero is dropped and the
// rest fitted again): minimises the sum of ((model - measured) / measured)^2.
std::array<double, kMvCostTerms> Fit(const std::vector<Sample>& pts) {
  std::array<bool, kMvCostTerms> active{};
  active.fill(true);
  std::array<double, kMvCostTerms> coef{};
  for (int round = 0; round < kMvCostTerms; ++round) {
    std::vector<int> idx;
    for (int i = 0; i < kMvCostTerms; ++i)
      if (active[i]) idx.push_back(i);
    const size_t k = idx.size();
    std::vector<double> a(k * k, 0.0), b(k, 0.0);
    for (const Sample& p : pts) {
      const auto t = MvCostTermsOf(p.form);
      const double w = 1.0 / (p.cpuPerSource * p.cpuPerSource);
      for (size_t i = 0; i < k; ++i) {
        b[i] += w * t[idx[i]] * p.cpuPerSource;
        for (size_t j = 0; j < k; ++j) a[i * k + j] += w * t[idx[i]] * t[idx[j]];
      }
    }
    // Gaussian elimination with partial pivoting; a column without data gets 0.
    std::vector<double> x(k, 0.0);
    std::vector<size_t> order(k);
    for (size_t i = 0; i < k; ++i) order[i] = i;
    for (size_t c = 0; c < k; ++c) {
      size_t best = c;
      for (size_t r = c + 1; r < k; ++r)
        if (std::fabs(a[r * k + c]) > std::fabs(a[best * k + c])) best = r;
      if (std::fabs(a[best * k + c]) < 1e-18) continue;
      if (best != c) {
        for (size_t j = 0; j < k; ++j) std::swap(a[c * k + j], a[best * k + j]);
        std::swap(b[c], b[best]);
      }
      for (size_t r = 0; r < k; ++r) {
        if (r == c) continue;
        const double f = a[r * k + c] / a[c * k + c];
        for (size_t j = 0; j < k; ++j) a[r * k + j] -= f * a[c * k + j];
        b[r] -= f * b[c];
      }
    }
    for (size_t i = 0; i < k; ++i) x[i] = std::fabs(a[i * k + i]) < 1e-18 ? 0 : b[i] / a[i * k + i];
    coef.fill(0);
    bool negative = false;
    size_t worst = 0;
    for (size_t i = 0; i < k; ++i) {
      coef[idx[i]] = x[i];
      if (x[i] < 0 && (!negative || x[i] < x[worst])) negative = true, worst = i;
    }
    if (!negative) break;
    active[idx[worst]] = false;
  }
  return coef;
}

}  // namespace

int Probe(double seconds, int threads, int sharePercent) {
  MvForm f;
  f.blocks = true;
  f.block = 16;
  f.pel = 2;
  f.search = 4;
  f.width = 1280;
  f.height = 720;
  f.num = 5;
  f.den = 2;
  VideoCase v = CaseOf(f, threads);
  v.avsPlus = threads > 1;
  v.settingsIni = "[main]\r\nExThreads=" + std::to_string(threads) + "\r\n";
  const auto script = GenerateFor(v);
  if (!script.ok) return std::printf("generator: %s\n", script.error.c_str()), 1;
  const int mark = QuickTestMark();
  const double load = Load1();
  // Wall-clock seconds: under a quota the processor time stays the same per frame, the wall time grows.
  Runner engine;
  if (!engine.ok() || !engine.LoadPlugin(MvToolsPath())) return std::printf("engine: %s\n", engine.error().c_str()), 1;
  SceneSpec scene = SceneFor(v);
  scene.frames = 100000;
  scene.vx = 4;
  scene.vy = 2;
  if (!engine.ProvideSource(scene) || !engine.Run(script.script)) return std::printf("engine: %s\n", engine.error().c_str()), 1;
  for (int n = 0; n < 2; ++n) engine.GetFrame(n);
  const double c0 = CpuSeconds();
  const auto t0 = Clock::now();
  int n = 2, counted = 0;
  while (std::chrono::duration<double>(Clock::now() - t0).count() < seconds || counted < 10) {
    if (!engine.GetFrame(n++)) return std::printf("engine: %s\n", engine.error().c_str()), 1;
    ++counted;
  }
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  const double cpu = CpuSeconds() - c0;
  // A machine with `sharePercent` of this one's processor time has that share of its mark.
  const int effective = CpuMarkOf(static_cast<int>(static_cast<int64_t>(mark) * sharePercent / 100));
  const double expected = MvExpectedOutputRate(f, {effective, threads, threads});
  std::printf("mark %d cpu_mark %d expected %.1f wall %.1f cpu %.1f load %.2f\n", mark, effective, expected,
              counted / wall, counted / cpu, std::max(load, Load1()));
  return 0;
}

int main(int argc, char** argv) {
  double seconds = 0.8;
  bool quick = false, prefetch = false, probe = false;
  int threads = 1, share = 100;
  std::string from;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--share") && i + 1 < argc) share = std::atoi(argv[++i]);
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) threads = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--quick")) quick = true;
    else if (!std::strcmp(argv[i], "--prefetch")) prefetch = true;
    else if (!std::strcmp(argv[i], "--probe")) probe = true;
    else if (!std::strcmp(argv[i], "--from") && i + 1 < argc) from = argv[++i];
  }
  if (probe) return Probe(std::max(seconds, 2.0), std::max(1, threads), std::max(1, share));
  const int mark = QuickTestMark();
  std::printf("quick test mark %d at the start (the model's reference in this build's scale: %d, CPU_mark %d); "
              "load %.2f\n", mark, ReferenceMarkOfThisBuild(), kMvCostReferenceMark, Load1());
  std::printf("processor time per source frame (user+system, from the kernel), at least %.1f s of it per form\n\n",
              seconds);

  // The design: every block size and pel of both methods at each size, then the search, the refining and
  // the ratio one at a time around the middle form.
  std::vector<MvForm> design;
  const int sizes[][2] = {{720, 576}, {1280, 720}, {1920, 1080}};
  for (const auto& s : sizes) {
    if (quick && s[0] != 1280) continue;
    for (bool blocks : {false, true}) {
      auto base = [&] {
        MvForm f;
        f.blocks = blocks;
        f.width = s[0];
        f.height = s[1];
        f.num = 5;
        f.den = 2;
        f.search = 4;
        return f;
      };
      for (int block : {8, 16, 32})
        for (int pel : {1, 2}) {
          MvForm f = base();
          f.block = block;
          f.pel = pel;
          design.push_back(f);
        }
      for (int block : {16, 32}) {
        MvForm f = base();
        f.block = block;
        f.search = 5;
        design.push_back(f);
        f.search = 4;
        f.recalc = true;
        design.push_back(f);
      }
      {
        MvForm f = base();
        f.block = 8;
        f.search = 5;
        f.pel = 2;
        design.push_back(f);
      }
      for (auto nd : {std::pair{6, 5}, std::pair{2, 1}, std::pair{12, 5}}) {
        MvForm f = base();
        f.num = nd.first;
        f.den = nd.second;
        design.push_back(f);
      }
    }
  }

  std::printf("| frame | method | block | pel | search | recalc | ratio | s/source frame | mark | load |%s\n",
              prefetch ? " 1 thread fps (wall) | Prefetch(2) fps (wall) | gain |" : "");
  std::printf("|---|---|---|---|---|---|---|---|---|---|%s\n", prefetch ? "---|---|---|" : "");
  std::vector<Sample> pts;
  if (!from.empty()) {
    // "| 720x576 | MFlowFps | 8 | 1 | hexagon | no | 5/2 | 0.0433 | 6057 | 15.90 |"
    std::ifstream in(from);
    std::string line;
    while (std::getline(in, line)) {
      Sample p;
      char method[32] = {}, search[32] = {}, recalc[8] = {};
      if (std::sscanf(line.c_str(), "| %dx%d | %31s | %d | %d | %31s | %7s | %d/%d | %lf | %d | %lf |", &p.form.width,
                      &p.form.height, method, &p.form.block, &p.form.pel, search, recalc, &p.form.num, &p.form.den,
                      &p.cpuPerSource, &p.mark, &p.load) != 12)
        continue;
      p.form.blocks = !std::strcmp(method, "MBlockFps");
      p.form.search = !std::strcmp(search, "multi-hexagon") ? 5 : 4;
      p.form.recalc = !std::strcmp(recalc, "yes");
      pts.push_back(p);
    }
    design.clear();
  }
  for (const MvForm& f : design) {
    VideoCase v = CaseOf(f, 2);
    v.avsPlus = false;
    const auto plain = GenerateFor(v);
    if (!plain.ok) {
      std::printf("generator: %s\n", plain.error.c_str());
      continue;
    }
    Sample p;
    p.form = f;
    p.load = Load1();
    const int markBefore = QuickTestMark();
    const Run one = Measure(v, plain.script, seconds, f.num, f.den);
    p.mark = (markBefore + QuickTestMark()) / 2;
    if (!one.ok) {
      std::printf("engine: %s\n", one.error.c_str());
      continue;
    }
    p.cpuPerSource = one.cpuPerSource;
    std::string extra;
    if (prefetch) {
      v.avsPlus = true;
      v.settingsIni = "[main]\r\nExThreads=2\r\n";
      const auto plus = GenerateFor(v);
      const Run two = Measure(v, plus.script, seconds * 2, f.num, f.den);
      p.wallRate1 = one.wallRate;
      p.wallRate2 = two.wallRate;
      char buf[128];
      std::snprintf(buf, sizeof buf, " %.1f | %.1f | %.2fx |", one.wallRate, two.wallRate, two.wallRate / one.wallRate);
      extra = buf;
    }
    std::printf("| %dx%d | %s | %d | %d | %s | %s | %d/%d | %.4f | %d | %.2f |%s\n", f.width, f.height,
                f.blocks ? "MBlockFps" : "MFlowFps", f.block, f.pel, f.search == 5 ? "multi-hexagon" : "hexagon",
                f.recalc ? "yes" : "no", f.num, f.den, p.cpuPerSource, p.mark, p.load, extra.c_str());
    std::fflush(stdout);
    pts.push_back(p);
  }

  // The measurements are scaled to the reference mark by the median of the marks measured around them: the
  // quick test's own spread on a busy machine is larger than the spread of the machine's speed over a run.
  std::vector<int> marks;
  for (const Sample& p : pts) marks.push_back(p.mark);
  std::sort(marks.begin(), marks.end());
  const int median = marks.empty() ? ReferenceMarkOfThisBuild() : marks[marks.size() / 2];
  std::printf("\nmedian mark over the run: %d (from %d to %d)\n", median, marks.empty() ? 0 : marks.front(),
              marks.empty() ? 0 : marks.back());
  for (Sample& p : pts) p.cpuPerSource *= static_cast<double>(median) / ReferenceMarkOfThisBuild();
  const auto coef = Fit(pts);
  std::printf("\ncoefficients at mark %d of this build, CPU_mark %d (seconds per source frame per unit of the term):\n",
              ReferenceMarkOfThisBuild(), kMvCostReferenceMark);
  for (int i = 0; i < kMvCostTerms; ++i) std::printf("  %-28s %.6g\n", MvCostTermNames()[i], coef[i]);
  std::printf("  {");
  for (int i = 0; i < kMvCostTerms; ++i) std::printf("%s%.6g", i ? ", " : "", coef[i]);
  std::printf("}\n\n");

  // The fit against each measurement, and how the model in the program does (the coefficients compiled
  // into it, which may be an earlier fit).
  double sumSq = 0, worst = 0, sumSqProgram = 0, worstProgram = 0;
  std::printf("| frame | method | block | pel | search | recalc | ratio | measured | fit | error |\n|---|---|---|---|---|---|---|---|---|---|\n");
  for (const Sample& p : pts) {
    const auto t = MvCostTermsOf(p.form);
    double model = 0;
    for (int i = 0; i < kMvCostTerms; ++i) model += coef[i] * t[i];
    const double err = (model - p.cpuPerSource) / p.cpuPerSource;
    sumSq += err * err;
    std::printf("| %dx%d | %s | %d | %d | %s | %s | %d/%d | %.4f | %.4f | %+.0f %% |\n", p.form.width, p.form.height,
                p.form.blocks ? "MBlockFps" : "MFlowFps", p.form.block, p.form.pel,
                p.form.search == 5 ? "multi-hexagon" : "hexagon", p.form.recalc ? "yes" : "no", p.form.num, p.form.den,
                p.cpuPerSource, model, 100 * err);
    worst = std::max(worst, std::fabs(err));
    const double program = MvSecondsPerSourceFrame(p.form, kMvCostReferenceMark);  // already at the reference
    const double errProgram = (program - p.cpuPerSource) / p.cpuPerSource;
    sumSqProgram += errProgram * errProgram;
    worstProgram = std::max(worstProgram, std::fabs(errProgram));
  }
  const double n = std::max<size_t>(1, pts.size());
  std::printf("fit over %zu forms: RMS relative error %.1f %%, worst %.1f %%\n", pts.size(), 100 * std::sqrt(sumSq / n),
              100 * worst);
  std::printf("the program's compiled model on the same forms: RMS %.1f %%, worst %.1f %%\n",
              100 * std::sqrt(sumSqProgram / n), 100 * worstProgram);
  if (prefetch) {
    double g = 0;
    for (const Sample& p : pts) g += p.wallRate2 / p.wallRate1;
    std::printf("mean Prefetch(2) gain (wall clock): %.2fx; load at the end %.2f\n", g / n, Load1());
  }
  return 0;
}
