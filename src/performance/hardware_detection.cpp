#include "performance/hardware_detection.h"

#include <algorithm>
#include <cmath>

namespace zir {

namespace {
constexpr char kMain[] = "main";
constexpr char kCpuKey[] = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
constexpr int kIdleWaitLimitMs = 10000;
constexpr int kIdleStepMs = 500;
}  // namespace

void HardwareDetection::DetectCpu() {
  name_ = CleanProcessorName(p_.reg.ReadString(RegRoot::LocalMachine, kCpuKey, "ProcessorNameString").value_or(""));
  threads_ = p_.probe.ProcessorCount() & 0xFF;
  if (threads_ < 1) threads_ = 1;
  previous_.clear();
  if (!p_.probe.ProcessorTimesNow(previous_)) previous_.clear();
  previousTick_ = p_.probe.TickCount();
  grouping_ = GraphGroupingOf(threads_);
  p_.log.Line(CpuLogLine(name_, threads_, Ini().ReadString(kMain, "CPU_mark", "")));
}

std::vector<float> HardwareDetection::ProcessorUsage() {
  std::vector<ProcessorTimes> now;
  if (!p_.probe.ProcessorTimesNow(now)) return {};
  const uint32_t tick = p_.probe.TickCount();
  // A tick counter that wrapped gives a huge unsigned difference: that one sample is skipped.
  const uint32_t diff = tick - previousTick_;
  const int64_t elapsed = diff > 0x7FFFFFFFu ? 0 : static_cast<int64_t>(diff);
  std::vector<float> usage = ProcessorUsageOf(previous_, now, elapsed);
  previous_ = std::move(now);
  previousTick_ = tick;
  return usage;
}

bool HardwareDetection::WaitForIdleMachine() {
  p_.pump.PumpedWait(50);
  ProcessorUsage();
  double idle = 0;
  for (int elapsed = 0; elapsed < kIdleWaitLimitMs && idle < p_.idleLevel; elapsed += kIdleStepMs) {
    p_.pump.PumpedWait(kIdleStepMs);
    p_.busy.Step();
    const std::vector<float> usage = ProcessorUsage();
    // No measurement (no snapshot from the system) is taken as an idle machine rather than a busy one.
    idle = usage.empty() ? 100 : MeanIdle(usage);
    if (idle < p_.idleLevel)
      p_.log.Line(T("Высокая фоновая загрузка CPU") + ": " + std::to_string(std::lround(100 - idle)) + "%");
    if (p_.state.closing) return false;
  }
  if (idle < p_.idleLevel) {
    const std::string text = T("Высокая фоновая загрузка CPU") + ". " +
                             T("ZIR Менеджер не может выполнить оценку производительности системы.") + "\r\n" +
                             T("Закройте все ресурсоемкие приложения и нажмите OK для продолжения.");
    if (!p_.reporter.Silent() && p_.boxes.Show(text, mb::kOk | mb::kIconExclamation) != mb::kIdOk)
      p_.state.closing = true;
  }
  return !p_.state.closing;
}

namespace {
// The processor's quick test, and one adapter's.
class CpuQuickTest : public BenchmarkRun {
 public:
  explicit CpuQuickTest(BenchmarkLibrary& bench) : bench_(bench) {}
  int Score() override { return bench_.QuickTest(); }

 private:
  BenchmarkLibrary& bench_;
};

class GpuQuickTest : public BenchmarkRun {
 public:
  GpuQuickTest(BenchmarkLibrary& bench, int deviceId) : bench_(bench), deviceId_(deviceId) {}
  int Score() override { return bench_.QuickTestGpu(deviceId_); }

 private:
  BenchmarkLibrary& bench_;
  int deviceId_;
};
}  // namespace

int HardwareDetection::BestOfThree(BenchmarkRun& test) {
  int best = 0;
  for (int run = 0; run < 3; ++run) {
    const int score = test.Score();
    best = run == 0 ? score : std::max(best, score);
    p_.busy.Step();
  }
  return best;
}

std::string HardwareDetection::ProfileSetSubfolder() {
  const BusyUntilReturn busy{p_.busy};
  if (!WaitForIdleMachine()) return "";
  p_.log.Line("Start: " + T("оценка уровня производительности системы"));
  CpuQuickTest cpu(p_.bench);
  const int mark = BestOfThree(cpu);
  const int cls = PerformanceClassOf(mark);
  Ini().WriteInt(kMain, "CPU_mark", mark);
  p_.log.Line("GPU (OpenCL) device detection...");
  deviceCount_ = p_.bench.QueryDevices();
  const bool gpu = deviceCount_ > 0;
  p_.log.Line("Start: " + T("определен набор профилей") + ": " + std::to_string(cls) + (gpu ? "g" : "c") + " (" +
              std::to_string(mark) + ")");
  p_.log.Line("Start: " + T("копирование файлов профилей"));
  return ReferenceSetOf(cls, gpu);
}

void HardwareDetection::DetectAdapters() {
  const BusyUntilReturn busy{p_.busy};
  devices_.clear();
  deviceCount_ = p_.bench.QueryDevices();
  if (deviceCount_ <= 0) {
    p_.log.Line(T("OpenCL-видеоадаптеров не обнаружено"));
    return;
  }
  for (int i = 0; i < deviceCount_; ++i) {
    OpenClDevice d;
    d.id = p_.bench.DeviceName(i, d.name);
    const std::string key = "GPU_" + std::to_string(d.id);
    if (Ini().ReadString(kMain, key, "") == d.name && Ini().HasKey(kMain, key)) {
      d.mark = static_cast<int>(Ini().ReadInt(kMain, key + "_mark", 0));
    } else {
      if (!WaitForIdleMachine()) return;
      GpuQuickTest gpu(p_.bench, d.id);
      d.mark = BestOfThree(gpu);
      Ini().WriteString(kMain, key, d.name);
      Ini().WriteInt(kMain, key + "_mark", d.mark);
    }
    p_.log.Line(key + ": " + d.name + " (" + std::to_string(d.mark) + ")");
    devices_.push_back(d);
  }
}

}  // namespace zir
