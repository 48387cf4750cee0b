// The generated scripts' speed in the real engine (AviSynth+ with MVTools2, built natively or for 32-bit
// Windows and run under Wine, the engine the manager drives): for each reference
// profile set (cpu) and each profile of 720x576, 1280x720 and 1920x1080 from 23.976 to 59.94 fps, the
// output rate of the script the generator writes from the profile as it stands, and of the work the
// manager now chooses for this machine (profiles/realtime_work.h: the model's expected rate must be 1.2
// times the rate the profile keeps), against the rate the profile must keep (Fres on a 60 Hz display).
//
// Rates are output frames per second of processor time (user + system from the kernel), so
// that other programs on the machine do not count: "1 thread" is what one processor of this machine
// makes. "Prefetch" is measured on the wall clock with the chain on `--threads` engine threads, which
// other programs do slow down: the load average stands beside it.
//
//   engine_bench [--sets "Ref 1,Ref 4"] [--sizes "1920x1080"] [--rates "23.976"] [--seconds S] [--threads N]
//                [--mark M]   (the CPU_mark the choice uses; default: the quick test's, in CPU_mark's
//                              scale, measured again before each profile, since the machine's speed follows
//                              its load)
//                [--wall]     (the one-thread rate on the wall clock too: under a CPU quota, which limits the
//                              wall clock and not the processor time a frame takes)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/engine_measure.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "performance/hardware_rules.h"
#include "platform/memory_filesystem.h"
#include "profiles/profile_choice.h"
#include "profiles/realtime_work.h"
#include "tests/engine/avs_runner.h"
#include "tests/engine/video_case.h"

namespace {

using namespace zir;
using namespace zir::enginetest;
using namespace zir::enginebench;

std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Measure {
  bool ok = false;
  std::string error;
  double cpuFps = 0;   // output frames per second of processor time
  double wallFps = 0;  // output frames per second on the wall clock
  double load = 0;
};

// The rate of `script` over at least `seconds` of processor time (and 8 frames), after two warm-up frames.
Measure Throughput(const VideoCase& v, const std::string& script, double seconds) {
  const ScriptRun e = RunScript(v, script, seconds, 8);
  Measure m;
  m.ok = e.ok;
  m.error = e.error;
  m.cpuFps = e.CpuFps();
  m.wallFps = e.WallFps();
  m.load = e.load;
  return m;
}

double FrameRateOf(const char* rate) {
  const double r = std::atof(rate);
  return r == 23.976 ? 24000.0 / 1001 : r == 29.97 ? 30000.0 / 1001 : r == 59.94 ? 60000.0 / 1001 : r;
}

std::string FormOf(const std::string& header) {
  // The generator's header line names the engine after the profile: "..., MVTools2 MFlowFps, avs x86".
  for (const char* e : {"MFlowFps", "MBlockFps", "1:1", "plug-in"})
    if (header.find(e) != std::string::npos) return e;
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> sets = {"Ref 1", "Ref 2", "Ref 3", "Ref 4", "Ref 5"};
  std::vector<std::string> sizes = {"720x576", "1280x720", "1920x1080"};
  std::vector<std::string> rates = {"23.976", "25", "29.97", "50", "59.94"};
  double seconds = 1.0;
  int threads = Processors();
  int mark = 0;
  bool wall = false;
  for (int i = 1; i < argc; ++i) {
    const bool value = i + 1 < argc;
    if (!std::strcmp(argv[i], "--wall")) wall = true;
    else if (value && !std::strcmp(argv[i], "--sets")) sets = Split(argv[++i], ',');
    else if (value && !std::strcmp(argv[i], "--sizes")) sizes = Split(argv[++i], ',');
    else if (value && !std::strcmp(argv[i], "--rates")) rates = Split(argv[++i], ',');
    else if (value && !std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[++i]);
    else if (value && !std::strcmp(argv[i], "--threads")) threads = std::atoi(argv[++i]);
    else if (value && !std::strcmp(argv[i], "--mark")) mark = std::atoi(argv[++i]);
  }
  // The choice takes the mark in the scale of CPU_mark (the manager's 32-bit test); the native test reads
  // more, by a constant factor.
  const int measured = CpuMarkOf(QuickTestMark());
  const bool fixedMark = mark > 0;
  if (!fixedMark) mark = measured;
  const int processors = Processors();
  const int cls = PerformanceClassOf(mark);
  const std::string picked = ReferenceSetOf(cls, false);
  std::printf("CPU_mark %d (measured here %d): class %d, the hardware detection picks %s (no OpenCL here)\n", mark,
              measured, cls, picked.c_str());
  std::printf("%d processors, engine threads with Prefetch: %d; at least %.1f s of processor time per figure; "
              "load %.2f at the start\n\n",
              processors, threads, seconds, Load1());
  std::printf("| set | profile | Fres | profile's form | 1 thread | x Fres | mark | chosen work | expected | 1 thread | "
              "Prefetch(%d) | load | x Fres | keeps |\n",
              threads);
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  std::fflush(stdout);

  MemoryFileSystem fs;
  fs.AddDir("C:\\P");
  fs.AddFile("C:\\P\\MVAll", ReadBytes(std::filesystem::path(ZIR_SHIPPED_DATA_DIR) / "ProfileCfgAll" / "MVAll"));
  const LightChoices choices = ReadLightChoices(fs, "C:\\P\\MVAll");
  int total = 0, keeps = 0;
  std::string slow;
  for (const auto& setName : sets) {
    const std::string set = Trim(setName);
    for (const auto& size : sizes) {
      for (const auto& rate : rates) {
        const std::string profileName = Trim(size) + "@" + Trim(rate);
        const auto path = std::filesystem::path(ZIR_SHIPPED_DATA_DIR) / "Resources" / "Profiles" / set / "cpu" / profileName;
        const std::string profile = ReadBytes(path);
        if (profile.empty()) continue;
        const IniText ini(profile);
        auto key = [&](const char* k, const char* def) { return Trim(ini.Get("main", k).value_or(def)); };
        VideoCase v;
        v.name = set + " " + profileName;
        v.width = std::atoi(size.c_str());
        v.height = std::atoi(std::strchr(size.c_str(), 'x') + 1);
        v.fps = Trim(rate);
        // What the manager makes of the profile for this video on a 60 Hz display of 1920x1080.
        ProfileChoiceInput in;
        in.frameRate = FrameRateOf(v.fps.c_str());
        in.CBHWidth = v.width;
        in.CBHHeight = v.height;
        in.MonWidth = 1920;
        in.MonHeight = 1080;
        in.MonFreqD3D = 60;
        in.ExAspect = in.NewAspect = static_cast<double>(v.width) / v.height;
        const ProfileChoiceSettings settings;
        const LightSetting own{key("ExDwnResize", "NO_PARAM"), key("ExMulti", "1")};
        RealTimeInput rt;
        rt.keys = MvProfileKeysOf(key);
        if (!fixedMark) mark = CpuMarkOf(QuickTestMark());
        rt.runner = {mark, threads, processors};
        const RealTimeChoice work = ChooseRealTimeWork(rt, choices, own, in, settings);
        const double fres = ApplyConversion(own.exMulti, in, settings).Fres;
        auto caseOf = [&](const LightSetting& s, const MvLighter& l, bool plus) {
          VideoCase c = v;
          const RateConversion conv = ApplyConversion(s.exMulti, in, settings);
          const OutputSize out = ApplyOutputSize(s.exDwnResize, in, settings);
          c.num = conv.num;
          c.den = conv.den;
          if (out.ResWidth != v.width || out.ResHeight != v.height) c.resWidth = out.ResWidth, c.resHeight = out.ResHeight;
          std::string lines;
          if (l.block > 0) lines += "MvBlockSize=" + std::to_string(l.block);
          if (l.pel > 0) lines += std::string(lines.empty() ? "" : "\r\n") + "MvPel=" + std::to_string(l.pel);
          if (l.blocks) lines += std::string(lines.empty() ? "" : "\r\n") + "MvByBlock=1";
          c.mediaLines = lines;
          c.profile = profile;
          c.processors = threads;
          c.settingsIni = "[main]\r\nExThreads=" + std::to_string(threads) + "\r\n";
          c.avsPlus = plus;
          return c;
        };
        const VideoCase ownCase = caseOf(own, {}, false);
        const auto ownScript = GenerateFor(ownCase);
        const VideoCase chosenCase = caseOf(work.setting, work.lighter, false);
        const auto chosenScript = GenerateFor(chosenCase);
        const VideoCase chosenPlus = caseOf(work.setting, work.lighter, true);
        auto plusScript = GenerateFor(chosenPlus);
        if (!ownScript.ok || !chosenScript.ok || !plusScript.ok) {
          std::printf("| %s | %s | generator: %s |\n", set.c_str(), profileName.c_str(),
                      (!ownScript.ok ? ownScript.error : !chosenScript.ok ? chosenScript.error : plusScript.error).c_str());
          continue;
        }
        if (plusScript.script.find("Prefetch(") == std::string::npos)
          plusScript.script += "Prefetch(" + std::to_string(threads) + ")\r\n";
        const Measure ownRun = Throughput(ownCase, ownScript.script, seconds);
        const Measure one = Throughput(chosenCase, chosenScript.script, seconds);
        const Measure two = Throughput(chosenPlus, plusScript.script, seconds);
        if (!ownRun.ok || !one.ok || !two.ok) {
          std::printf("| %s | %s | engine: %s |\n", set.c_str(), profileName.c_str(),
                      (!ownRun.ok ? ownRun.error : !one.ok ? one.error : two.error).c_str());
          continue;
        }
        const RateConversion conv = ApplyConversion(work.setting.exMulti, in, settings);
        const OutputSize out = ApplyOutputSize(work.setting.exDwnResize, in, settings);
        const double needed = conv.Fres;  // the rate the chosen work must keep
        const std::string ownForm = FormOf(SplitLines(ownScript.script)[0]);
        std::string chosen = work.steps == 0 ? "as the profile" : DescribeMvLighter(work.lighter);
        if (work.steps > 0 && !(work.setting == own))
          chosen += std::string(chosen.empty() ? "" : ", ") + std::to_string(out.ResWidth) + "x" +
                    std::to_string(out.ResHeight) + " " + std::to_string(conv.num) + "/" + std::to_string(conv.den);
        if (!work.reached) chosen += " (lightest)";
        // The chosen work keeps its rate when one processor of this machine makes it, or the chain on the
        // engine's threads does.
        const bool interpolates = conv.num != conv.den;
        const double oneFps = wall ? one.wallFps : one.cpuFps;
        const double ownFps = wall ? ownRun.wallFps : ownRun.cpuFps;
        const double best = std::max(oneFps, two.wallFps);
        const bool ok = best >= needed;
        ++total;
        keeps += ok ? 1 : 0;
        if (!ok) slow += " " + set + "/" + profileName;
        std::printf("| %s | %s | %.3f | %s | %.1f | %.2f | %d | %s | %s | %.1f | %.1f | %.1f | %.2f | %s |\n", set.c_str(),
                    profileName.c_str(), fres, ownForm.c_str(), ownFps, ownFps / fres, mark, chosen.c_str(),
                    interpolates ? FormatDecimal(work.expected, 1).c_str() : "-", oneFps, two.wallFps, two.load,
                    best / needed, ok ? "yes" : "NO");
        std::fflush(stdout);
      }
    }
  }
  std::printf("\nthe chosen work keeps its rate in %d of %d profiles%s%s\n", keeps, total,
              slow.empty() ? "" : "; too slow:", slow.c_str());
  return 0;
}
