// Start-up's hardware detection over the system's probes and the benchmark library: the processor
// inventory, the per-thread load, the wait for an idle machine, the first start's reference profile set,
// and the OpenCL adapters with their marks in ZIRMgr.ini.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/busy_animation.h"
#include "app/log.h"
#include "app/reporter.h"
#include "app/settings.h"
#include "common/null_port.h"
#include "common/translate.h"
#include "performance/hardware_info.h"
#include "performance/hardware_rules.h"
#include "platform/message_pump.h"
#include "platform/registry.h"

namespace zir {

// What the system tells about its processors.
class SystemProbe {
 public:
  virtual ~SystemProbe() = default;
  virtual int ProcessorCount() = 0;
  // The processor-performance snapshot; false when the system gave none.
  virtual bool ProcessorTimesNow(std::vector<ProcessorTimes>& out) = 0;
  virtual uint32_t TickCount() = 0;  // milliseconds, wrapping
};

// One run of a benchmark and its score; the detection keeps the best of three. Nothing when the benchmark
// cannot run at all.
class BenchmarkRun {
 public:
  virtual ~BenchmarkRun() = default;
  virtual std::optional<int> Score() = 0;
};

// The benchmark library zirassist.dll. Each call answers nothing when the library, or that function of
// it, is missing; Missing() then says what is missing, for the log.
class BenchmarkLibrary {
 public:
  virtual ~BenchmarkLibrary() = default;
  virtual std::optional<int> QuickTest() = 0;
  virtual std::optional<int> QuickTestGpu(int deviceId) = 0;
  virtual std::optional<int> QueryDevices() = 0;
  // The device id of the device at `index`; `name` gets its name.
  virtual std::optional<int> DeviceName(int index, std::string& name) = 0;
  virtual std::string Missing() = 0;
};

// The most OpenCL devices the detection takes from the library: a count beyond it is a fault of the
// library, not a machine, and each device may cost three benchmark runs at every start.
constexpr int kMaxOpenClDevices = 16;

struct OpenClDevice {
  int id = 0;
  std::string name;  // at most 64 characters, without blanks at either end
  int mark = 0;
};

struct HardwareParts {
  Registry& reg;
  SystemProbe& probe;
  BenchmarkLibrary& bench;
  MessagePump& pump;
  SettingsFiles& settings;  // ZIRMgr.ini, open once start-up has read the settings
  Log& log;
  MessageBoxes& boxes;
  Reporter& reporter;   // Silent: the load is logged, no question asked
  const Translator& tr;
  AppState& state;      // the closing flag
  BusyAnimation& busy;  // the tray's busy pictures between the benchmark runs
  // The mean idle share of the processors (percent) at which a benchmark may run.
  int idleLevel = 90;
  // A mark given instead of the quick test's (0: measure). The end-to-end tests give one so that runs on
  // machines of any load choose the same profile set and the same work for a video.
  int givenMark = 0;
};

class HardwareDetection : public HardwareInfo {
 public:
  explicit HardwareDetection(const HardwareParts& parts) : p_(parts) {}

  void DetectCpu() override;
  void DetectAdapters() override;
  std::string ProfileSetSubfolder() override;
  int ThreadCount() override { return threads_; }

  // The load since the previous sample: five percentages per thread; empty when there is nothing to compare.
  std::vector<float> ProcessorUsage();
  // True when a benchmark may run (after the machine became idle, or the user pressed OK); false when the
  // manager is closing.
  bool WaitForIdleMachine();

  const std::string& ProcessorName() const { return name_; }
  int Threads() const { return threads_; }
  GraphGrouping Grouping() const { return grouping_; }
  int DeviceCount() const { return deviceCount_; }
  const std::vector<OpenClDevice>& Devices() const { return devices_; }

 private:
  std::optional<int> BestOfThree(BenchmarkRun& test);
  // The library could not answer `function`: said once in the log.
  void LogMissing(const std::string& function, const std::string& consequence);
  std::string T(const std::string& ru) const { return p_.tr.Tr(ru); }
  IniFile& Ini() { return p_.settings.Manager(); }

  HardwareParts p_;
  std::string name_;
  int threads_ = 1;
  GraphGrouping grouping_;
  std::vector<ProcessorTimes> previous_;
  uint32_t previousTick_ = 0;
  int deviceCount_ = 0;
  std::vector<OpenClDevice> devices_;
  std::vector<std::string> missingLogged_;
};

}  // namespace zir
