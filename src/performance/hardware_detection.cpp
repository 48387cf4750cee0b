/*
 * Runs start-up's hardware detection through the injected probe, registry, benchmark library and
 * settings. DetectCpu comes first: it sets the thread count and the baseline snapshot that
 * ProcessorUsage compares against, and each later sample replaces that baseline.
 * WaitForIdleMachine samples the load before every benchmark, and ProfileSetSubfolder and
 * DetectAdapters score through BestOfThree and keep their marks in ZIRMgr.ini. LogMissing writes
 * each missing library function to the log once.
 */
#include "performance/hardware_detection.h"

#include <algorithm>
#include <cmath>

#include "common/text.h"

namespace zir {

namespace {
constexpr char kMain[] = "main";
constexpr char kCpuKey[] = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
constexpr int kIdleWaitLimitMs = 10000;
constexpr int kIdleStepMs = 500;
}  // namespace

void HardwareDetection::DetectCpu() {
  name_ = CleanProcessorName(p_.reg.ReadString(RegRoot::LocalMachine, kCpuKey, "ProcessorNameString").value_or(""));
  // Only the low eight bits of the count are kept, and a result of 0 is raised to 1.
  threads_ = p_.probe.ProcessorCount() & 0xFF;
  if (threads_ < 1) threads_ = 1;
  previous_.clear();
  // A failed snapshot leaves the baseline empty, so the next ProcessorUsage finds unequal sizes
  // and returns nothing instead of comparing against a partial list.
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
  // The baseline moves on even when the result is empty, so a skipped sample costs only that one
  // reading.
  previous_ = std::move(now);
  previousTick_ = tick;
  return usage;
}

bool HardwareDetection::WaitForIdleMachine() {
  // This first reading only sets a fresh baseline, so the loop's first sample covers roughly its
  // own 500 ms.
  p_.pump.PumpedWait(50);
  ProcessorUsage();
  double idle = 0;
  // Because idle starts at 0, the loop always runs at least once. It ends when the mean idle
  // reaches idleLevel, or after 20 steps of 500 ms.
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
    // In silent mode a busy machine is accepted as it is; otherwise any answer but OK closes the
    // manager.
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
  std::optional<int> Score() override { return bench_.QuickTest(); }

 private:
  BenchmarkLibrary& bench_;
};

class GpuQuickTest : public BenchmarkRun {
 public:
  GpuQuickTest(BenchmarkLibrary& bench, int deviceId) : bench_(bench), deviceId_(deviceId) {}
  std::optional<int> Score() override { return bench_.QuickTestGpu(deviceId_); }

 private:
  BenchmarkLibrary& bench_;
  int deviceId_;
};
}  // namespace

// A single failed run discards the whole result, even after earlier runs have scored.
std::optional<int> HardwareDetection::BestOfThree(BenchmarkRun& test) {
  std::optional<int> best;
  for (int run = 0; run < 3; ++run) {
    const std::optional<int> score = test.Score();
    if (!score) return std::nullopt;
    best = best ? std::max(*best, *score) : *score;
    p_.busy.Step();
  }
  return best;
}

void HardwareDetection::LogMissing(const std::string& function, const std::string& consequence) {
  // The list only grows, so each function is logged at most once per detection object.
  for (const std::string& f : missingLogged_)
    if (f == function) return;
  missingLogged_.push_back(function);
  p_.log.Line("zirassist.dll: " + function + " cannot be called (" + p_.bench.Missing() + "); " + consequence);
}

std::string HardwareDetection::ProfileSetSubfolder() {
  const BusyUntilReturn busy{p_.busy};
  // A closing manager gets an empty subfolder, and no benchmark runs.
  if (!WaitForIdleMachine()) return "";
  p_.log.Line("Start: " + T("оценка уровня производительности системы"));
  CpuQuickTest cpu(p_.bench);
  // A positive given mark replaces the benchmark, so the chosen set depends only on that mark. For
  // example, mark 1200 gives class 3, and with an adapter the result is Ref 3\gpu\.
  const std::optional<int> mark = p_.givenMark > 0 ? std::optional<int>(p_.givenMark) : BestOfThree(cpu);
  // Without a measurement the lightest set is the one every machine plays; no mark is stored, so nothing
  // later takes this machine for one that scored 0.
  const int cls = mark ? PerformanceClassOf(*mark) : 1;
  if (mark)
    Ini().WriteInt(kMain, "CPU_mark", *mark);
  else
    LogMissing("zirQuickTest", "the processor is not measured, CPU_mark is not stored, the lightest profile set is used");
  p_.log.Line("GPU (OpenCL) device detection...");
  const std::optional<int> count = p_.bench.QueryDevices();
  if (!count) LogMissing("openCLQueryDevice", "no OpenCL adapter is used");
  // Only the capped count is set here; the adapter list itself is filled by DetectAdapters.
  deviceCount_ = std::min(count.value_or(0), kMaxOpenClDevices);
  const bool gpu = deviceCount_ > 0;
  p_.log.Line("Start: " + T("определен набор профилей") + ": " + std::to_string(cls) + (gpu ? "g" : "c") + " (" +
              (mark ? std::to_string(*mark) : std::string("-")) + ")");
  p_.log.Line("Start: " + T("копирование файлов профилей"));
  return ReferenceSetOf(cls, gpu);
}

void HardwareDetection::DetectAdapters() {
  const BusyUntilReturn busy{p_.busy};
  devices_.clear();
  const std::optional<int> count = p_.bench.QueryDevices();
  if (!count) LogMissing("openCLQueryDevice", "no OpenCL adapter is used");
  deviceCount_ = count.value_or(0);
  if (deviceCount_ > kMaxOpenClDevices) {
    p_.log.Line("zirassist.dll: openCLQueryDevice reports " + std::to_string(deviceCount_) +
                " devices; the first " + std::to_string(kMaxOpenClDevices) + " are used");
    deviceCount_ = kMaxOpenClDevices;
  }
  if (deviceCount_ <= 0) {
    p_.log.Line(T("OpenCL-видеоадаптеров не обнаружено"));
    return;
  }
  for (int i = 0; i < deviceCount_; ++i) {
    OpenClDevice d;
    const std::optional<int> id = p_.bench.DeviceName(i, d.name);
    // A failed name query stops the loop; the devices already read are kept, and the count below
    // follows them.
    if (!id) {
      LogMissing("oclGetDeviceName", "the OpenCL adapters are not used");
      break;
    }
    d.id = *id;
    // The settings file gives values back without their edge blanks: a name is kept as it will be read.
    d.name = Trim(d.name);
    const std::string key = "GPU_" + std::to_string(d.id);
    // A stored mark is reused only when the key GPU_<id> exists and still holds this adapter's
    // name, so a different adapter under the same id is measured again.
    if (Ini().HasKey(kMain, key) && Trim(Ini().ReadString(kMain, key, "")) == d.name) {
      d.mark = static_cast<int>(Ini().ReadInt(kMain, key + "_mark", 0));
    } else {
      if (!WaitForIdleMachine()) return;
      GpuQuickTest gpu(p_.bench, d.id);
      const std::optional<int> mark = BestOfThree(gpu);
      if (mark) {
        d.mark = *mark;
        Ini().WriteString(kMain, key, d.name);
        Ini().WriteInt(kMain, key + "_mark", d.mark);
      } else {
        // The device is still listed with mark 0 and nothing is written, so the next start tries
        // the benchmark again.
        LogMissing("zirQuickTestGPU", "the adapters are not measured and no mark is stored");
      }
    }
    p_.log.Line(key + ": " + d.name + " (" + std::to_string(d.mark) + ")");
    devices_.push_back(d);
  }
  // The count ends as the number of devices listed, which can be below the library's count after a
  // break.
  deviceCount_ = static_cast<int>(devices_.size());
}

}  // namespace zir
