// assist_probe.exe: loads zirassist.dll the way the manager does (by path, functions by plain name),
// calls the four functions and prints what they return, one "name value" line each, then the run time of
// each of `runs` zirQuickTest calls.
//   assist_probe <path of zirassist.dll> [runs]
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {
using NoArg = int(__stdcall*)();
using ById = int(__stdcall*)(int);
using Name = int(__stdcall*)(int, char*, int);
}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: assist_probe <zirassist.dll> [runs]\n");
    return 2;
  }
  const int runs = argc > 2 ? _wtoi(argv[2]) : 1;
  HMODULE dll = LoadLibraryW(argv[1]);
  if (!dll) {
    std::fprintf(stderr, "cannot load: error %lu\n", GetLastError());
    return 1;
  }
  auto quick = reinterpret_cast<NoArg>(GetProcAddress(dll, "zirQuickTest"));
  auto gpu = reinterpret_cast<ById>(GetProcAddress(dll, "zirQuickTestGPU"));
  auto name = reinterpret_cast<Name>(GetProcAddress(dll, "oclGetDeviceName"));
  auto query = reinterpret_cast<NoArg>(GetProcAddress(dll, "openCLQueryDevice"));
  if (!quick || !gpu || !name || !query) {
    std::fprintf(stderr, "missing export\n");
    return 1;
  }
  const int devices = query();
  std::printf("openCLQueryDevice %d\n", devices);
  for (int i = 0; i < devices; ++i) {
    char buf[100];
    const int id = name(i, buf, 100);
    std::printf("oclGetDeviceName %d %d %s\n", i, id, buf);
    std::printf("zirQuickTestGPU %d %d\n", id, gpu(id));
  }
  char buf[100] = "x";
  std::printf("oclGetDeviceName-out-of-range %d [%s]\n", name(devices, buf, 100), buf);
  std::printf("zirQuickTestGPU-unknown %d\n", gpu(123456));
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  for (int i = 0; i < runs; ++i) {
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    const int score = quick();
    QueryPerformanceCounter(&b);
    std::printf("zirQuickTest %d %.1f ms\n", score, (b.QuadPart - a.QuadPart) * 1000.0 / f.QuadPart);
  }
  FreeLibrary(dll);
  return 0;
}
