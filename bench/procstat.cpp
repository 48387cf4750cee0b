// procstat NAME.exe: CPU time and working set of the running processes with that image name, as Windows
// reports them (GetProcessTimes, GetProcessMemoryInfo). One line per process.
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: procstat NAME.exe\n");
    return 2;
  }
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  int found = 0;
  // Walks the process snapshot. Image names are compared with the argument without regard to case.
  for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e)) {
    if (_wcsicmp(e.szExeFile, argv[1]) != 0) continue;
    HANDLE p = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, e.th32ProcessID);
    // A process that cannot be opened with query and read rights is skipped and not counted.
    if (!p) continue;
    FILETIME c, x, k, u;
    GetProcessTimes(p, &c, &x, &k, &u);
    // FILETIME counts 100 ns units, so dividing kernel plus user time by 10000 gives milliseconds.
    // For example, 25,000,000 units give 2500 ms.
    double cpuMs = (((ULONGLONG)k.dwHighDateTime << 32 | k.dwLowDateTime) +
                    ((ULONGLONG)u.dwHighDateTime << 32 | u.dwLowDateTime)) / 10000.0;
    PROCESS_MEMORY_COUNTERS m{};
    m.cb = sizeof m;
    GetProcessMemoryInfo(p, &m, sizeof m);
    std::printf("pid=%lu cpu_ms=%.1f working_set_kb=%lu peak_working_set_kb=%lu private_kb=%lu\n",
                e.th32ProcessID, cpuMs, (unsigned long)(m.WorkingSetSize / 1024),
                (unsigned long)(m.PeakWorkingSetSize / 1024), (unsigned long)(m.PagefileUsage / 1024));
    CloseHandle(p);
    ++found;
  }
  CloseHandle(snap);
  // Exits 1 when no matching process could be opened, and 2 (above) when the name is missing.
  return found ? 0 : 1;
}
