// The system's processor count and processor-performance snapshots (ZwQuerySystemInformation, class 8),
// and zirassist.dll loaded from the program folder when it is first needed.
#pragma once
#include <windows.h>

#include <string>

#include "performance/hardware_detection.h"

namespace zir {

class Win32SystemProbe : public SystemProbe {
 public:
  int ProcessorCount() override;
  bool ProcessorTimesNow(std::vector<ProcessorTimes>& out) override;
  uint32_t TickCount() override;
};

class ZirAssistLibrary : public BenchmarkLibrary {
 public:
  // The folder is read at the first call: start-up knows it only after the object exists.
  explicit ZirAssistLibrary(const std::string& programFolder) : folder_(programFolder) {}
  ~ZirAssistLibrary() override;
  std::optional<int> QuickTest() override;
  std::optional<int> QuickTestGpu(int deviceId) override;
  std::optional<int> QueryDevices() override;
  std::optional<int> DeviceName(int index, std::string& name) override;
  std::string Missing() override { return missing_; }

 private:
  bool Load();
  std::optional<int> Unavailable(const char* name);
  const std::string& folder_;
  HMODULE dll_ = nullptr;
  bool tried_ = false;
  std::string loadError_;
  std::string missing_;
  int(__stdcall* quickTest_)() = nullptr;
  int(__stdcall* quickTestGpu_)(int) = nullptr;
  int(__stdcall* queryDevices_)() = nullptr;
  int(__stdcall* deviceName_)(int, char*, int) = nullptr;
};

}  // namespace zir
