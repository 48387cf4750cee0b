// The system's load readings on Windows: the per-thread processor usage of the hardware detection (its one
// reading of the system's processor times), the player's private bytes through PSAPI (loaded when first
// needed), and the free address space.
#pragma once
#include <windows.h>

#include <vector>

#include "performance/hardware_detection.h"
#include "performance/load_readings.h"

namespace zir {

class Win32LoadReadings : public LoadReadings {
 public:
  explicit Win32LoadReadings(HardwareDetection& hardware) : hardware_(hardware) {}
  ~Win32LoadReadings() override;
  std::vector<ThreadUsage> ProcessorUsage() override;
  bool ProcessMemoryMb(uint32_t processId, double& mb) override;
  double AvailableAddressSpaceMb() override;

 private:
  using MemoryInfoFn = BOOL(WINAPI*)(HANDLE, void*, DWORD);
  HardwareDetection& hardware_;
  HMODULE psapi_ = nullptr;
  bool psapiTried_ = false;
  MemoryInfoFn memoryInfo_ = nullptr;
};

}  // namespace zir
