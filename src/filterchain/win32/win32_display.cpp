#include "filterchain/win32/win32_display.h"

#include <d3d9.h>

#include <algorithm>

namespace zir {

namespace {
constexpr int kMostIntervals = 240;
constexpr UINT kSdkVersion = 31;

struct Enumeration {
  HWND main;
  std::vector<MonitorEntry>* out;
};

BOOL CALLBACK OneMonitor(HMONITOR monitor, HDC dc, LPRECT, LPARAM data) {
  auto* e = reinterpret_cast<Enumeration*>(data);
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  MonitorEntry m;
  m.handle = reinterpret_cast<uintptr_t>(monitor);
  m.deviceContext = reinterpret_cast<uintptr_t>(dc);
  m.left = info.rcMonitor.left;
  m.top = info.rcMonitor.top;
  m.right = info.rcMonitor.right;
  m.bottom = info.rcMonitor.bottom;
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  if (EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) {
    m.refresh = mode.dmDisplayFrequency;
    m.interlaced = (mode.dmDisplayFlags & DM_INTERLACED) != 0;
  } else {
    HDC windowDc = GetDC(e->main);
    m.refresh = GetDeviceCaps(windowDc, VREFRESH);
    ReleaseDC(e->main, windowDc);
  }
  e->out->push_back(m);
  return TRUE;
}

double Seconds(const LARGE_INTEGER& a, const LARGE_INTEGER& b, const LARGE_INTEGER& freq) {
  return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(freq.QuadPart);
}
}  // namespace

std::vector<MonitorEntry> Win32Display::EnumerateMonitors() {
  lastWindow_ = nullptr;  // the monitors (and their handles) may have changed
  lastMonitor_ = nullptr;
  std::vector<MonitorEntry> out;
  Enumeration e{main_, &out};
  EnumDisplayMonitors(nullptr, nullptr, OneMonitor, reinterpret_cast<LPARAM>(&e));
  // The system's monitor count bounds the table.
  const int count = GetSystemMetrics(SM_CMONITORS);
  if (count > 0 && static_cast<int>(out.size()) > count) out.resize(static_cast<size_t>(count));
  return out;
}

bool Win32Display::DoublesInterlaced() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExW(&v)) return false;
#pragma GCC diagnostic pop
  return v.dwMajorVersion == 6 && v.dwMinorVersion != 0;
}

uint64_t Win32Display::MonitorOfWindow(uint64_t window) {
  HWND w = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
  // Timer2 asks this on every tick: where the window has not moved one question does (a window that is
  // gone gives no rectangle and no monitor).
  RECT r{};
  if (window != 0 && GetWindowRect(w, &r)) {
    if (w == lastWindow_ && lastMonitor_ && EqualRect(&r, &lastRect_)) return reinterpret_cast<uintptr_t>(lastMonitor_);
  } else {
    lastWindow_ = nullptr;
  }
  HMONITOR m = window != 0 ? MonitorFromWindow(w, MONITOR_DEFAULTTOPRIMARY) : nullptr;
  if (m) {
    lastWindow_ = w;
    lastRect_ = r;
    lastMonitor_ = m;
  } else {
    m = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  }
  return reinterpret_cast<uintptr_t>(m);
}

RefreshMeasurement Win32Display::MeasureRefresh(uint64_t monitor, int nominal, int count) {
  RefreshMeasurement r;
  const int64_t started = clock_.MonotonicMs();
  HMODULE d3d9 = LoadLibraryW(L"d3d9.dll");
  if (!d3d9) return r;
  using Create9 = IDirect3D9*(WINAPI*)(UINT);
  auto create = reinterpret_cast<Create9>(reinterpret_cast<void*>(GetProcAddress(d3d9, "Direct3DCreate9")));
  IDirect3D9* d3d = create ? create(kSdkVersion) : nullptr;
  if (!d3d) {
    FreeLibrary(d3d9);
    r.ms = clock_.MonotonicMs() - started;
    return r;
  }
  D3DDISPLAYMODE mode{};
  d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
  UINT adapter = D3DADAPTER_DEFAULT;
  for (UINT a = 0; a < d3d->GetAdapterCount(); ++a)
    if (reinterpret_cast<uintptr_t>(d3d->GetAdapterMonitor(a)) == monitor) adapter = a;
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferFormat = mode.Format;
  pp.hDeviceWindow = main_;
  IDirect3DDevice9* device = nullptr;
  // Without FPU_PRESERVE the device would switch the processor's floating point to single precision for the
  // whole process, and every rate computed after the measurement would lose its decimals.
  const DWORD flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE;
  if (FAILED(d3d->CreateDevice(adapter, D3DDEVTYPE_HAL, main_, flags, &pp, &device)) ||
      !device) {
    d3d->Release();
    FreeLibrary(d3d9);
    r.ms = clock_.MonotonicMs() - started;
    return r;
  }
  LARGE_INTEGER freq, start, now, previous{};
  QueryPerformanceFrequency(&freq);
  QueryPerformanceCounter(&start);
  const int64_t loopStarted = clock_.MonotonicMs();
  r.setupMs = loopStarted - started;
  const double longestMs = 1000.0 / (nominal - 1);
  const int wanted = std::min(count, kMostIntervals);
  double sumMs = 0;
  bool havePrevious = false, inBlank = true;  // a blank already under way when we start is not an entry
  r.hz = nominal;
  now = start;
  while (r.intervals < wanted && Seconds(start, now, freq) * 1000 < kLimitMs) {
    D3DRASTER_STATUS status{};
    const bool blank = SUCCEEDED(device->GetRasterStatus(0, &status)) && status.InVBlank;
    QueryPerformanceCounter(&now);
    if (blank && !inBlank) {
      if (havePrevious && now.QuadPart > previous.QuadPart) {
        const double ms = Seconds(previous, now, freq) * 1000;
        if (ms <= longestMs) {
          sumMs += ms;
          ++r.intervals;
          r.hz = r.intervals * 1000.0 / sumMs;
          if (r.intervals % 4 == 0) pump_.ProcessMessages();
        }
      }
      previous = now;
      havePrevious = true;
    }
    inBlank = blank;
  }
  r.loopMs = clock_.MonotonicMs() - loopStarted;
  device->Release();
  d3d->Release();
  FreeLibrary(d3d9);
  r.hz = static_cast<double>(static_cast<int64_t>(r.hz * 1000 + 0.5)) / 1000;
  r.ms = clock_.MonotonicMs() - started;
  return r;
}

}  // namespace zir
