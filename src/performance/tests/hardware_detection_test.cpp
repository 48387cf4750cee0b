/*
 * Drives HardwareDetection over fakes: an in-memory file system and registry, a probe with
 * scripted idle shares, and a benchmark library whose functions can be taken away. Message box,
 * pump and busy-icon fakes record what they were asked. The fixture wires all of them into one
 * detection and reads its log back. Tests that need a fresh start build another detection over the
 * same fakes, so stored settings carry over between the two.
 */
#include "performance/hardware_detection.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "common/codepage.h"
#include "platform/memory_filesystem.h"
#include "platform/memory_registry.h"

namespace zir {
namespace {

constexpr char kLog[] = "C:\\Logs\\Log.txt";

// Two threads whose idle share over the next interval is scripted; each interval is 500 ms.
class Probe : public SystemProbe {
 public:
  int ProcessorCount() override { return 2; }
  // The first reading uses the front share without popping it, so the interval after it uses the
  // same share; an empty queue reads as fully idle.
  bool ProcessorTimesNow(std::vector<ProcessorTimes>& out) override {
    const double idle = idleShares.empty() ? 100 : idleShares.front();
    if (!idleShares.empty() && taken > 0) idleShares.pop_front();
    ++taken;
    tick += 500;
    // 20 % idle adds 1,000,000 units per thread, 100 ms of the 500, which is an 80 % load.
    const int64_t step = static_cast<int64_t>(idle * 50000);  // share of 500 ms in 100-ns units
    for (auto& t : times) t.idle += step;
    out = times;
    return true;
  }
  uint32_t TickCount() override { return tick; }
  std::deque<double> idleShares;  // percent
  std::vector<ProcessorTimes> times = std::vector<ProcessorTimes>(2);
  uint32_t tick = 0;
  int taken = 0;
};

// The library with the functions listed in `missing` left out ("*" for no library at all); QueryDevices
// reports `reportedCount` when set, else the devices given.
class Bench : public BenchmarkLibrary {
 public:
  // Each run returns the next scripted mark; when none is left it returns 0.
  std::optional<int> QuickTest() override {
    if (Lacks("zirQuickTest")) return std::nullopt;
    return cpu.empty() ? 0 : Pop(cpu);
  }
  // The result rises with every test, so three runs of device 2 with no earlier tests give 201,
  // 202 and 203.
  std::optional<int> QuickTestGpu(int id) override {
    if (Lacks("zirQuickTestGPU")) return std::nullopt;
    tested.push_back(id);
    return 100 * id + static_cast<int>(tested.size());
  }
  std::optional<int> QueryDevices() override {
    if (Lacks("openCLQueryDevice")) return std::nullopt;
    return reportedCount >= 0 ? reportedCount : static_cast<int>(devices.size());
  }
  // An index past the listed devices yields the name "GPU n" and the id 50 + n.
  std::optional<int> DeviceName(int index, std::string& name) override {
    if (Lacks("oclGetDeviceName")) return std::nullopt;
    named.push_back(index);
    if (static_cast<size_t>(index) >= devices.size()) return name = "GPU " + std::to_string(index), 50 + index;
    name = devices[static_cast<size_t>(index)].second;
    return devices[static_cast<size_t>(index)].first;
  }
  std::string Missing() override { return "C:\\ZIR\\zirassist.dll could not be loaded (error 126)"; }
  // Matching is by substring, so taking away "zirQuickTestGPU" takes zirQuickTest away too.
  bool Lacks(const std::string& function) const {
    return missing.find('*') != std::string::npos || missing.find(function) != std::string::npos;
  }
  std::string missing;
  int reportedCount = -1;
  std::vector<int> named;
  static int Pop(std::deque<int>& q) {
    int v = q.front();
    q.pop_front();
    return v;
  }
  std::deque<int> cpu;
  std::vector<std::pair<int, std::string>> devices;
  std::vector<int> tested;
};

class Pump : public MessagePump {
 public:
  void Sleep(int) override {}
  void ProcessMessages() override {}
  // Nothing waits here; the time asked for is only added up.
  void PumpedWait(int ms) override { waited += ms; }
  int waited = 0;
};

class Boxes : public MessageBoxes {
 public:
  int Show(const std::string& text, unsigned) override {
    shown.push_back(text);
    return answer;
  }
  std::vector<std::string> shown;
  int answer = mb::kIdOk;
};

class Busy : public BusyAnimation {
 public:
  void Step() override { ++steps; }
  void End() override { ++ends; }
  int steps = 0, ends = 0;
};

// hw is declared last, so every fake it holds a reference to is built before it.
class HardwareDetectionTest : public ::testing::Test {
 protected:
  HardwareDetectionTest() {
    fs.AddDir("C:\\Logs");
    fs.AddDir("C:\\Settings");
    log.SetPath(kLog);
    settings.Open("C:\\Settings\\settings.ini", "C:\\Settings\\", "ZIRMgr");
  }
  // The log is written in the ANSI code page; converting it lets the Russian lines be found.
  std::string LogText() { return AnsiToUtf8(fs.Content(kLog)); }

  MemoryFileSystem fs;
  MemoryRegistry reg;
  ManualClock clock;
  Log log{fs, clock};
  SettingsFiles settings{fs};
  IniFile& ini() { return settings.Manager(); }
  Probe probe;
  Bench bench;
  Pump pump;
  Boxes boxes;
  Reporter reporter{log, boxes};
  Busy busy;
  IdentityTranslator tr;
  AppState state;
  HardwareDetection hw{HardwareParts{reg, probe, bench, pump, settings, log, boxes, reporter, tr, state, busy}};
};

// The registry name is logged without "(R)", "(TM)" and "CPU", followed by the thread count and
// the stored mark. The usage reading holds five values for each of the two threads.
TEST_F(HardwareDetectionTest, ProcessorInventoryLine) {
  reg.WriteString(RegRoot::LocalMachine, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "ProcessorNameString",
                  "Intel(R) Core(TM)2 Duo CPU E8400");
  ini().WriteInt("main", "CPU_mark", 512);
  hw.DetectCpu();
  EXPECT_NE(LogText().find("CPU: Intel Core2 Duo E8400 [2 threads] (512)"), std::string::npos) << LogText();
  EXPECT_EQ(hw.Threads(), 2);
  EXPECT_EQ(hw.ProcessorUsage().size(), 10u);
}

// The benchmark runs when the set is asked for, which happens after DetectCpu, so the marks set
// here are the ones used. The best of 700, 1234 and 900 is stored, and because an adapter is
// present the set is the gpu one.
TEST_F(HardwareDetectionTest, FirstStartPicksTheSetOfTheBestOfThreeRuns) {
  hw.DetectCpu();
  bench.cpu = {700, 1234, 900};
  bench.devices = {{7, "Fake GPU"}};
  EXPECT_EQ(hw.ProfileSetSubfolder(), "Ref 3\\gpu\\");
  EXPECT_EQ(ini().ReadString("main", "CPU_mark", ""), "1234");
  EXPECT_NE(LogText().find("Start: определен набор профилей: 3g (1234)"), std::string::npos) << LogText();
  EXPECT_GE(busy.steps, 3);
  EXPECT_EQ(busy.ends, 1);  // the state's icon is back once the runs are over
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(HardwareDetectionTest, BusyMachineWarnsThenRunsOrCloses) {
  struct Case { int answer; std::string set; bool closing; } cases[] = {
      {mb::kIdOk, "Ref 1\\cpu\\", false},
      {mb::kIdCancel, "", true},
  };
  for (const auto& c : cases) {
    state = AppState();
    hw.DetectCpu();
    probe.idleShares = std::deque<double>(40, 20.0);  // never below 80 % load
    boxes.answer = c.answer;
    boxes.shown.clear();
    bench.cpu = {300, 300, 300};
    EXPECT_EQ(hw.ProfileSetSubfolder(), c.set);
    EXPECT_EQ(state.closing, c.closing);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].find("Закройте все ресурсоемкие приложения"), std::string::npos);
  }
  EXPECT_NE(LogText().find("Высокая фоновая загрузка CPU: 80%"), std::string::npos) << LogText();
}

// GPU_1 keeps its name and stored mark and is not tested. GPU_2 is new and GPU_3 was renamed, so
// each is tested three times, and the renamed one's name is rewritten.
TEST_F(HardwareDetectionTest, OnlyNewOrRenamedAdaptersAreBenchmarked) {
  hw.DetectCpu();
  ini().WriteString("main", "GPU_1", "Known GPU");
  ini().WriteInt("main", "GPU_1_mark", 4321);
  ini().WriteString("main", "GPU_3", "Old name");
  bench.devices = {{1, "Known GPU"}, {2, "New GPU"}, {3, "New name"}};
  hw.DetectAdapters();
  EXPECT_EQ(bench.tested, (std::vector<int>{2, 2, 2, 3, 3, 3}));
  ASSERT_EQ(hw.Devices().size(), 3u);
  EXPECT_EQ(hw.Devices()[0].mark, 4321);
  EXPECT_EQ(ini().ReadString("main", "GPU_2_mark", ""), "203");
  EXPECT_EQ(ini().ReadString("main", "GPU_3", ""), "New name");
  const std::string text = LogText();
  for (const char* line : {"GPU_1: Known GPU (4321)", "GPU_2: New GPU (203)", "GPU_3: New name (306)"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// A missing library, or a missing function of it, is logged and measures nothing: no mark is stored as if
// measured, and the first start takes the lightest set.
TEST_F(HardwareDetectionTest, AMissingLibraryIsLoggedAndStoresNoMark) {
  struct Case {
    const char* missing;
    const char* set;
    const char* logged;
  } cases[] = {
      {"*", "Ref 1\\cpu\\", "zirassist.dll: zirQuickTest cannot be called (C:\\ZIR\\zirassist.dll could not be loaded"},
      {"zirQuickTest", "Ref 1\\gpu\\", "zirassist.dll: zirQuickTest cannot be called"},
      {"openCLQueryDevice", "Ref 3\\cpu\\", "zirassist.dll: openCLQueryDevice cannot be called"},
  };
  // Each case is a first start: the log is emptied and CPU_mark is removed. Only the case missing
  // openCLQueryDevice can still run zirQuickTest, so only that case stores a mark.
  for (const Case& c : cases) {
    fs.WriteFile(kLog, "");
    ini().RemoveKey("main", "CPU_mark");
    bench.missing = c.missing;
    bench.cpu = {1234, 1234, 1234};
    bench.devices = {{7, "Fake GPU"}};
    HardwareDetection first{HardwareParts{reg, probe, bench, pump, settings, log, boxes, reporter, tr, state, busy}};
    first.DetectCpu();
    EXPECT_EQ(first.ProfileSetSubfolder(), c.set) << c.missing;
    EXPECT_NE(LogText().find(c.logged), std::string::npos) << c.missing << "\n" << LogText();
    EXPECT_EQ(ini().HasKey("main", "CPU_mark"), std::string(c.missing) == "openCLQueryDevice") << c.missing;
  }
  // Without the library no adapter is found, and that is said as well.
  fs.WriteFile(kLog, "");
  bench.missing = "*";
  HardwareDetection fresh{HardwareParts{reg, probe, bench, pump, settings, log, boxes, reporter, tr, state, busy}};
  fresh.DetectAdapters();
  EXPECT_TRUE(fresh.Devices().empty());
  EXPECT_NE(LogText().find("openCLQueryDevice cannot be called"), std::string::npos) << LogText();
  EXPECT_NE(LogText().find("OpenCL-видеоадаптеров не обнаружено"), std::string::npos) << LogText();
  // A library without the GPU test lists its adapters but stores no mark for them.
  bench.missing = "zirQuickTestGPU";
  HardwareDetection noGpuTest{HardwareParts{reg, probe, bench, pump, settings, log, boxes, reporter, tr, state, busy}};
  noGpuTest.DetectAdapters();
  ASSERT_EQ(noGpuTest.Devices().size(), 1u);
  EXPECT_FALSE(ini().HasKey("main", "GPU_7"));
  EXPECT_FALSE(ini().HasKey("main", "GPU_7_mark"));
}

// A library that reports an absurd number of devices is asked for no more than the bound, and says so.
TEST_F(HardwareDetectionTest, TheDeviceCountALibraryReportsIsBounded) {
  // The log line shows that the bound is 16.
  bench.reportedCount = 2000000000;
  hw.DetectAdapters();
  EXPECT_EQ(bench.named.size(), static_cast<size_t>(kMaxOpenClDevices));
  EXPECT_EQ(hw.Devices().size(), static_cast<size_t>(kMaxOpenClDevices));
  EXPECT_NE(LogText().find("openCLQueryDevice reports 2000000000 devices; the first 16 are used"), std::string::npos)
      << LogText();
}

// A device name with blanks at its ends is stored as the settings file gives it back, so the next start
// knows the device and does not benchmark it again.
TEST_F(HardwareDetectionTest, ADeviceNameWithEdgeBlanksMatchesItsStoredValue) {
  // The stored name loses its edge blanks. The second detection finds it equal, tests nothing and
  // reads back 403, the result of device 4's third run.
  bench.devices = {{4, "  Fake GPU 640  "}};
  hw.DetectAdapters();
  EXPECT_EQ(bench.tested.size(), 3u);
  EXPECT_EQ(ini().ReadString("main", "GPU_4", ""), "Fake GPU 640");
  bench.tested.clear();
  HardwareDetection next{HardwareParts{reg, probe, bench, pump, settings, log, boxes, reporter, tr, state, busy}};
  next.DetectAdapters();
  EXPECT_TRUE(bench.tested.empty());
  ASSERT_EQ(next.Devices().size(), 1u);
  EXPECT_EQ(next.Devices()[0].name, "Fake GPU 640");
  EXPECT_EQ(next.Devices()[0].mark, 403);
}

// The fixture's library lists no devices, and that is logged.
TEST_F(HardwareDetectionTest, NoAdapters) {
  hw.DetectAdapters();
  EXPECT_NE(LogText().find("OpenCL-видеоадаптеров не обнаружено"), std::string::npos);
  EXPECT_TRUE(hw.Devices().empty());
}

}  // namespace
}  // namespace zir
