// The system's load readings on Windows: per-thread processor times from ntdll's performance query, the
// player's private bytes through PSAPI (loaded when first needed), and the free address space.
#pragma once
#include <windows.h>

#include <vector>

#include "performance/load_readings.h"

namespace zir {

class Win32LoadReadings : public LoadReadings {
 public:
  Win32LoadReadings();
  ~Win32LoadReadings() override;
  std::vector<ThreadUsage> ProcessorUsage() override;
  bool ProcessMemoryMb(uint32_t processId, double& mb) override;
  double AvailableAddressSpaceMb() override;

 private:
  struct Times {
    LONGLONG idle = 0, kernel = 0, user = 0, dpc = 0, interrupt = 0;
  };
  bool Snapshot(std::vector<Times>& out);

  using QueryFn = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  using MemoryInfoFn = BOOL(WINAPI*)(HANDLE, void*, DWORD);
  QueryFn query_ = nullptr;
  HMODULE psapi_ = nullptr;
  bool psapiTried_ = false;
  MemoryInfoFn memoryInfo_ = nullptr;
  std::vector<Times> previous_;
};

}  // namespace zir
