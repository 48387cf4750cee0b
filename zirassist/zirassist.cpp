// zirassist.dll: the benchmark library the manager calls at start-up (all functions __stdcall, exported
// by plain name).
//   zirQuickTest()                          CPU score: block matching over a synthetic frame
//   openCLQueryDevice()                     number of OpenCL devices (0 without OpenCL.dll)
//   oclGetDeviceName(index, buffer, size)   device id; the buffer gets the device's name
//   zirQuickTestGPU(id)                     a score for that device (0 for an unknown id)
// OpenCL.dll is loaded at run time, so the library loads on machines without it.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "zirassist/block_match.h"

namespace {

// --- CPU ---------------------------------------------------------------------------------------------

double Seconds() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

// One pass matches every 16x16 block of a 160x96 frame within +-8 pixels (60 blocks x 289 positions),
// a few milliseconds. The fastest of 60 passes is the machine's speed: a slower pass was interrupted by
// other programs, and short passes leave the most chances to run undisturbed.
int CpuScore() {
  using namespace zir::assist;
  constexpr int kDx = 3, kDy = -2, kPasses = 60;
  static const Frame ref = SyntheticFrame(160, 96, 2026);
  static const Frame cur = Shifted(ref, kDx, kDy);
  double best = 1e9;
  for (int i = 0; i < kPasses; ++i) {
    const double t0 = Seconds();
    const MatchResult r = MatchBlocks(ref, cur, 16, 8, kDx, kDy);
    const double t = Seconds() - t0;
    if (r.matchingKnownVector * 4 < r.blocks * 3) return 0;  // the work went wrong: no score
    best = std::min(best, t);
  }
  if (best <= 0) best = 1e-6;
  // Scaled so that a pass of 2.5 ms scores 1000.
  const double score = 2.5 / (best * 1000.0) * 1000.0;
  return static_cast<int>(std::min(score, 1e8));
}

// --- OpenCL, loaded at run time ------------------------------------------------------------------------

using cl_int = int32_t;
using cl_uint = uint32_t;
using cl_platform_id = struct _cl_platform_id*;
using cl_device_id = struct _cl_device_id*;
constexpr uint64_t kDeviceTypeGpu = 1 << 2;
constexpr cl_uint kDeviceName = 0x102B;
constexpr cl_uint kMaxComputeUnits = 0x1002;
constexpr cl_uint kMaxClockFrequency = 0x100C;

using GetPlatformIDs = cl_int(__stdcall*)(cl_uint, cl_platform_id*, cl_uint*);
using GetDeviceIDs = cl_int(__stdcall*)(cl_platform_id, uint64_t, cl_uint, cl_device_id*, cl_uint*);
using GetDeviceInfo = cl_int(__stdcall*)(cl_device_id, cl_uint, size_t, void*, size_t*);

struct Device {
  int id;
  cl_device_id handle;
};

struct OpenCl {
  HMODULE dll = nullptr;
  GetPlatformIDs platforms = nullptr;
  GetDeviceIDs devices = nullptr;
  GetDeviceInfo info = nullptr;
  std::vector<Device> list;

  bool Load() {
    if (dll) return info != nullptr;
    dll = LoadLibraryW(L"OpenCL.dll");
    if (!dll) return false;
    platforms = reinterpret_cast<GetPlatformIDs>(GetProcAddress(dll, "clGetPlatformIDs"));
    devices = reinterpret_cast<GetDeviceIDs>(GetProcAddress(dll, "clGetDeviceIDs"));
    info = reinterpret_cast<GetDeviceInfo>(GetProcAddress(dll, "clGetDeviceInfo"));
    if (!platforms || !devices || !info) info = nullptr;
    return info != nullptr;
  }
  // GPU devices of every platform; the id is platform number x 256 + the device's number in it.
  int Query() {
    list.clear();
    if (!Load()) return 0;
    cl_uint np = 0;
    if (platforms(0, nullptr, &np) != 0 || np == 0) return 0;
    std::vector<cl_platform_id> ps(np);
    if (platforms(np, ps.data(), nullptr) != 0) return 0;
    for (cl_uint p = 0; p < np && p < 64; ++p) {
      cl_uint nd = 0;
      if (devices(ps[p], kDeviceTypeGpu, 0, nullptr, &nd) != 0 || nd == 0) continue;
      std::vector<cl_device_id> ds(nd);
      if (devices(ps[p], kDeviceTypeGpu, nd, ds.data(), nullptr) != 0) continue;
      for (cl_uint d = 0; d < nd && d < 256; ++d) list.push_back({static_cast<int>(p * 256 + d), ds[d]});
    }
    return static_cast<int>(list.size());
  }
  const Device* ById(int id) const {
    for (const auto& d : list)
      if (d.id == id) return &d;
    return nullptr;
  }
};

OpenCl& Cl() {
  static OpenCl cl;
  return cl;
}

}  // namespace

extern "C" {

__declspec(dllexport) int __stdcall zirQuickTest() { return CpuScore(); }

__declspec(dllexport) int __stdcall openCLQueryDevice() { return Cl().Query(); }

__declspec(dllexport) int __stdcall oclGetDeviceName(int index, char* buffer, int size) {
  if (buffer && size > 0) buffer[0] = '\0';
  OpenCl& cl = Cl();
  if (cl.list.empty()) cl.Query();
  if (index < 0 || index >= static_cast<int>(cl.list.size())) return -1;
  const Device& d = cl.list[index];
  if (buffer && size > 0) {
    char name[256] = {};
    if (cl.info(d.handle, kDeviceName, sizeof name - 1, name, nullptr) == 0) {
      std::strncpy(buffer, name, static_cast<size_t>(size) - 1);
      buffer[size - 1] = '\0';
    }
  }
  return d.id;
}

// The device's compute units times its clock, in tens of MHz: an order of devices, not a measurement of
// the interpolation (that would need the module's own kernels).
__declspec(dllexport) int __stdcall zirQuickTestGPU(int id) {
  OpenCl& cl = Cl();
  if (cl.list.empty()) cl.Query();
  const Device* d = cl.ById(id);
  if (!d) return 0;
  cl_uint units = 0, mhz = 0;
  cl.info(d->handle, kMaxComputeUnits, sizeof units, &units, nullptr);
  cl.info(d->handle, kMaxClockFrequency, sizeof mhz, &mhz, nullptr);
  return static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(units) * mhz / 10, 0x7FFFFFFF));
}

}  // extern "C"
