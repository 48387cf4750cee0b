// What the engine benchmarks share: the processor time the process spent, the machine's load, the
// manager's quick test in CPU_mark's scale, and the rate of one generated script over the synthetic picture.
// They build natively (the 64-bit engine) and for Windows (the 32-bit engine the manager drives, under Wine).
#pragma once
#include <string>

#include "tests/engine/video_case.h"

namespace zir::enginebench {

// User + system seconds of this process, from the kernel (under Wine too).
double CpuSeconds();
// The one-minute load average of the machine (0 when it cannot be read).
double Load1();
// The number of logical processors.
int Processors();

// The manager's quick test run in this process: the fastest of 180 passes of block matching, a pass of
// 2.5 ms scoring 1000.
int QuickTestMark();
// A mark of QuickTestMark() in the scale of CPU_mark (the manager's 32-bit test). The Windows build is that
// test; the native one reads more by a constant factor.
int CpuMarkOf(int quickTestMark);
// The quick test's mark on the machine the model's coefficients were fitted on, in this build's scale.
int ReferenceMarkOfThisBuild();

// One script over the synthetic picture of `v` (a long source with the object crossing at a film's pace):
// two warm-up frames, then output frames until `seconds` of processor time and at least `minFrames`.
struct ScriptRun {
  bool ok = false;
  std::string error;
  int frames = 0;        // output frames counted
  double cpu = 0;        // processor seconds they took
  double wall = 0;       // wall-clock seconds they took
  double load = 0;       // the larger load average of the start and the end
  double CpuFps() const { return frames / (cpu > 1e-9 ? cpu : 1e-9); }
  double WallFps() const { return frames / (wall > 1e-9 ? wall : 1e-9); }
};
ScriptRun RunScript(const enginetest::VideoCase& v, const std::string& script, double seconds, int minFrames);

}  // namespace zir::enginebench
