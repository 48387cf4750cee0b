/*
 * Answers load questions on Windows. Processor usage comes from the hardware detection's reading,
 * memory from GetProcessMemoryInfo resolved from psapi.dll on first request, and free address
 * space from GlobalMemoryStatusEx.
 */
#include "performance/win32/win32_load_readings.h"

#include <psapi.h>

namespace zir {

Win32LoadReadings::~Win32LoadReadings() {
  if (psapi_) FreeLibrary(psapi_);
}

std::vector<ThreadUsage> Win32LoadReadings::ProcessorUsage() { return ThreadUsagesOf(hardware_.ProcessorUsage()); }

bool Win32LoadReadings::ProcessMemoryMb(uint32_t processId, double& mb) {
  mb = 0;
  // psapi.dll is tried once; if it or its export is missing, every later call returns false with
  // mb at 0.
  if (!psapiTried_) {
    psapiTried_ = true;
    psapi_ = LoadLibraryW(L"psapi.dll");
    if (psapi_)
      memoryInfo_ = reinterpret_cast<MemoryInfoFn>(reinterpret_cast<void*>(GetProcAddress(psapi_, "GetProcessMemoryInfo")));
  }
  if (!memoryInfo_) return false;
  // Reading the counters needs no more than query and read rights.
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (!process) return false;
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  const bool ok = memoryInfo_(process, &pmc, sizeof pmc) != 0;
  CloseHandle(process);
  // PagefileUsage is in bytes: 52428800 becomes 50.0 MB.
  if (ok) mb = pmc.PagefileUsage / 1024.0 / 1024.0;
  return ok;
}

double Win32LoadReadings::AvailableAddressSpaceMb() {
  MEMORYSTATUSEX ms{};
  ms.dwLength = sizeof ms;
  if (!GlobalMemoryStatusEx(&ms)) return 0;
  return static_cast<double>(ms.ullAvailVirtual) / 1024.0 / 1024.0;
}

}  // namespace zir
