// The generated scripts' speed in the real engine (AviSynth+ with MVTools2, native): for each reference
// profile set (cpu) and each profile of 720x576, 1280x720 and 1920x1080 from 23.976 to 59.94 fps, the
// output frames per second of the script the generator writes, single-threaded and with Prefetch, against
// the rate the profile must keep (Fres on a 60 Hz display). Then the set the hardware detection picks for
// this machine, from the same quick test the manager runs, and whether it plays in real time.
//
//   engine_bench [--sets "Ref 1,Ref 4"] [--seconds S] [--threads N]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/ini_file.h"
#include "common/text.h"
#include "performance/hardware_rules.h"
#include "profiles/profile_choice.h"
#include "tests/engine/avs_runner.h"
#include "tests/engine/video_case.h"
#include "zirassist/block_match.h"

namespace {

using namespace zir;
using namespace zir::enginetest;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The manager's quick test, run natively: the fastest of 60 passes of block matching, 2.5 ms = 1000.
int QuickTestMark() {
  static const assist::Frame ref = assist::SyntheticFrame(160, 96, 2026);
  static const assist::Frame cur = assist::Shifted(ref, 3, -2);
  double best = 1e9;
  for (int i = 0; i < 60; ++i) {
    const auto t0 = Clock::now();
    assist::MatchBlocks(ref, cur, 16, 8, 3, -2);
    best = std::min(best, SecondsSince(t0));
  }
  return static_cast<int>(2.5 / (std::max(best, 1e-6) * 1000.0) * 1000.0);
}

struct Measure {
  bool ok = false;
  std::string error;
  double fps = 0;
  int frames = 0;
};

// Output frames per second of `script` over about `seconds` (at least 8 frames), after two warm-up frames.
Measure Throughput(const VideoCase& v, const std::string& script, double seconds) {
  Measure m;
  Runner engine;
  if (!engine.ok() || !engine.LoadPlugin(MvToolsPath())) {
    m.error = engine.error();
    return m;
  }
  // A long source with the object crossing the picture at a film's pace.
  SceneSpec scene = SceneFor(v);
  scene.frames = 100000;
  scene.vx = 4;
  scene.vy = 2;
  if (!engine.ProvideSource(scene) || !engine.Run(script)) {
    m.error = engine.error();
    return m;
  }
  const ClipInfo info = engine.Info();
  int n = 0;
  for (; n < 2; ++n)
    if (!engine.GetFrame(n)) {
      m.error = engine.error();
      return m;
    }
  const auto t0 = Clock::now();
  int counted = 0;
  while ((SecondsSince(t0) < seconds || counted < 8) && n < info.frames) {
    if (!engine.GetFrame(n++)) {
      m.error = engine.error();
      return m;
    }
    ++counted;
  }
  m.fps = counted / SecondsSince(t0);
  m.frames = counted;
  m.ok = true;
  return m;
}

struct Row {
  std::string set, profile, script;
  int resW = 0, resH = 0, num = 1, den = 1;
  double fres = 0;
  Measure single, prefetch;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> sets = {"Ref 1", "Ref 2", "Ref 3", "Ref 4", "Ref 5"};
  double seconds = 2.0;
  int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--sets")) sets = Split(argv[i + 1], ',');
    else if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--threads")) threads = std::atoi(argv[i + 1]);
  }
  const int mark = QuickTestMark();
  const int cls = PerformanceClassOf(mark);
  const std::string picked = ReferenceSetOf(cls, false);
  std::printf("quick test mark %d: class %d, the hardware detection picks %s (no OpenCL here)\n", mark, cls,
              picked.c_str());
  std::printf("engine threads with Prefetch: %d; each figure over about %.1f s\n\n", threads, seconds);
  std::printf("| set | profile | output | ratio | Fres | 1 thread fps | x Fres | Prefetch(%d) fps | x Fres | Prefetch gain |\n",
              threads);
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  std::fflush(stdout);

  const char* sizes[] = {"720x576", "1280x720", "1920x1080"};
  const char* rates[] = {"23.976", "25", "29.97", "50", "59.94"};
  std::vector<Row> rows;
  for (const auto& set : sets) {
    for (const char* size : sizes) {
      for (const char* rate : rates) {
        Row row;
        row.set = Trim(set);
        row.profile = std::string(size) + "@" + rate;
        const auto path = std::filesystem::path(ZIR_SHIPPED_DATA_DIR) / "Resources" / "Profiles" / row.set / "cpu" / row.profile;
        const std::string profile = ReadBytes(path);
        if (profile.empty()) continue;
        const IniText ini(profile);
        VideoCase v;
        v.name = row.set + " " + row.profile;
        v.width = std::atoi(size);
        v.height = std::atoi(std::strchr(size, 'x') + 1);
        v.fps = rate;
        // What the manager makes of the profile for this video on a 60 Hz display of 1920x1080.
        ProfileChoiceInput in;
        in.frameRate = std::atof(rate) == 23.976 ? 24000.0 / 1001 : std::atof(rate) == 29.97 ? 30000.0 / 1001
                       : std::atof(rate) == 59.94 ? 60000.0 / 1001 : std::atof(rate);
        in.CBHWidth = v.width;
        in.CBHHeight = v.height;
        in.MonWidth = 1920;
        in.MonHeight = 1080;
        in.MonFreqD3D = 60;
        in.ExAspect = in.NewAspect = static_cast<double>(v.width) / v.height;
        const ProfileChoiceSettings settings;
        const RateConversion conv = ApplyConversion(ini.Get("main", "ExMulti").value_or("1"), in, settings);
        const OutputSize out = ApplyOutputSize(ini.Get("main", "ExDwnResize").value_or("NO_PARAM"), in, settings);
        v.num = row.num = conv.num;
        v.den = row.den = conv.den;
        row.fres = OutputFrameRate(in.frameRate, conv.num, conv.den);
        if (out.ResWidth != v.width || out.ResHeight != v.height) v.resWidth = out.ResWidth, v.resHeight = out.ResHeight;
        row.resW = out.ResWidth;
        row.resH = out.ResHeight;
        v.profile = profile;
        v.processors = threads;
        v.settingsIni = "[main]\r\nExThreads=" + std::to_string(threads) + "\r\n";
        v.avsPlus = false;
        const auto plain = GenerateFor(v);
        v.avsPlus = true;
        const auto plus = GenerateFor(v);
        if (!plain.ok || !plus.ok) {
          std::printf("| %s | %s | generator: %s |\n", row.set.c_str(), row.profile.c_str(),
                      (plain.ok ? plus.error : plain.error).c_str());
          continue;
        }
        std::string withPrefetch = plus.script;
        if (withPrefetch.find("Prefetch(") == std::string::npos)
          withPrefetch += "Prefetch(" + std::to_string(threads) + ")\r\n";
        row.script = plain.script;
        row.single = Throughput(v, plain.script, seconds);
        row.prefetch = Throughput(v, withPrefetch, seconds);
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%d/%d", row.num, row.den);
        if (!row.single.ok || !row.prefetch.ok) {
          std::printf("| %s | %s | engine: %s |\n", row.set.c_str(), row.profile.c_str(),
                      (row.single.ok ? row.prefetch.error : row.single.error).c_str());
          continue;
        }
        std::printf("| %s | %s | %dx%d | %s | %.3f | %.1f | %.2f | %.1f | %.2f | %.2fx |\n", row.set.c_str(),
                    row.profile.c_str(), row.resW, row.resH, ratio, row.fres, row.single.fps, row.single.fps / row.fres,
                    row.prefetch.fps, row.prefetch.fps / row.fres, row.prefetch.fps / row.single.fps);
        std::fflush(stdout);
        rows.push_back(row);
      }
    }
  }

  // The picked set: in real time where the output keeps Fres.
  const std::string pickedSet = picked.substr(0, picked.find('\\'));
  int total = 0, singleOk = 0, prefetchOk = 0;
  std::string slow;
  for (const auto& r : rows) {
    if (r.set != pickedSet) continue;
    ++total;
    singleOk += r.single.fps >= r.fres ? 1 : 0;
    prefetchOk += r.prefetch.fps >= r.fres ? 1 : 0;
    if (r.prefetch.fps < r.fres) slow += " " + r.profile;
  }
  if (total) {
    std::printf("\n%s (picked for this machine): %d of %d profiles in real time single-threaded, %d of %d with Prefetch%s%s\n",
                pickedSet.c_str(), singleOk, total, prefetchOk, total, slow.empty() ? "" : "; too slow with Prefetch:",
                slow.c_str());
  }
  return 0;
}
