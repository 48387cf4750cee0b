#include "performance/win32/win32_load_readings.h"

#include <psapi.h>

namespace zir {

namespace {
constexpr ULONG kProcessorPerformanceInformation = 8;
// One processor's entry of the performance query, as ntdll fills it.
struct ProcessorTimes {
  LARGE_INTEGER idle, kernel, user, dpc, interrupt;
  ULONG interruptCount;
};
double Share(LONGLONG part, LONGLONG total) { return total > 0 ? part * 100.0 / total : 0; }
}  // namespace

Win32LoadReadings::Win32LoadReadings() {
  if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll"))
    query_ = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQuerySystemInformation")));
  Snapshot(previous_);
}

Win32LoadReadings::~Win32LoadReadings() {
  if (psapi_) FreeLibrary(psapi_);
}

bool Win32LoadReadings::Snapshot(std::vector<Times>& out) {
  out.clear();
  if (!query_) return false;
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  std::vector<ProcessorTimes> raw(si.dwNumberOfProcessors > 0 ? si.dwNumberOfProcessors : 1);
  ULONG got = 0;
  if (query_(kProcessorPerformanceInformation, raw.data(), static_cast<ULONG>(raw.size() * sizeof(ProcessorTimes)),
             &got) < 0)
    return false;
  raw.resize(got / sizeof(ProcessorTimes));
  for (const ProcessorTimes& r : raw)
    out.push_back({r.idle.QuadPart, r.kernel.QuadPart, r.user.QuadPart, r.dpc.QuadPart, r.interrupt.QuadPart});
  return !out.empty();
}

std::vector<ThreadUsage> Win32LoadReadings::ProcessorUsage() {
  std::vector<Times> now;
  std::vector<ThreadUsage> usage;
  if (!Snapshot(now)) return usage;
  for (size_t i = 0; i < now.size(); ++i) {
    ThreadUsage u;
    if (i < previous_.size()) {
      const Times& a = previous_[i];
      const Times& b = now[i];
      // Kernel time includes the idle time; a counter that went backwards (a processor replaced) reads idle.
      const LONGLONG total = (b.kernel - a.kernel) + (b.user - a.user);
      if (total > 0) {
        u.idle = Share(b.idle - a.idle, total);
        u.kernel = Share((b.kernel - a.kernel) - (b.idle - a.idle), total);
        u.user = Share(b.user - a.user, total);
        u.dpc = Share(b.dpc - a.dpc, total);
        u.interrupt = Share(b.interrupt - a.interrupt, total);
      }
    }
    usage.push_back(u);
  }
  previous_ = std::move(now);
  return usage;
}

bool Win32LoadReadings::ProcessMemoryMb(uint32_t processId, double& mb) {
  mb = 0;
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
