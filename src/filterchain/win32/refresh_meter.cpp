/*
 * The measuring process of the refresh meter. RefreshMeterArguments writes the switch, the monitor
 * in hex, the nominal rate and the interval count. IsRefreshMeterCommand recognises that switch,
 * and RunRefreshMeter parses the arguments back, creates a hidden 1x1 window and calls
 * CountVerticalBlanks. That function opens a windowed Direct3D 9 device on the adapter of the
 * requested monitor and polls the raster status, timing each transition into a vertical blank with
 * the performance counter. The resulting measurement is printed as one line on standard output.
 */
#include "filterchain/win32/refresh_meter.h"

#include <d3d9.h>

#include <algorithm>
#include <cwchar>

namespace zir {

namespace {
// Upper bound on the intervals counted, whatever count the caller asks for.
constexpr int kMostIntervals = 240;
// Upper bound on the polling loop, measured from the moment polling begins.
constexpr int kLimitMs = 4000;
constexpr UINT kSdkVersion = 31;

// Milliseconds from `a` to `b` at the counter frequency `freq`. With a frequency of 10,000,000, a
// difference of 166,833 ticks gives 16.6833 ms.
double Ms(const LARGE_INTEGER& a, const LARGE_INTEGER& b, const LARGE_INTEGER& freq) {
  return static_cast<double>(b.QuadPart - a.QuadPart) * 1000.0 / static_cast<double>(freq.QuadPart);
}

int64_t NowMs() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return static_cast<int64_t>(c.QuadPart * 1000 / f.QuadPart);
}

// Drains this thread's message queue so that the hidden window does not leave messages piling up
// during a long count.
void DispatchPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Vertical blanks of `monitor` counted from Direct3D 9's raster status: at most `count` intervals (240 at
// most) and 4 s; the rate from the intervals no longer than one of `nominal` - 1 Hz.
RefreshMeasurement CountVerticalBlanks(HWND window, uint64_t monitor, int nominal, int count) {
  RefreshMeasurement r;
  const int64_t started = NowMs();
  HMODULE d3d9 = LoadLibraryW(L"d3d9.dll");
  // Without d3d9.dll the measurement comes back with its default fields and no timings at all.
  if (!d3d9) return r;
  using Create9 = IDirect3D9*(WINAPI*)(UINT);
  auto create = reinterpret_cast<Create9>(reinterpret_cast<void*>(GetProcAddress(d3d9, "Direct3DCreate9")));
  IDirect3D9* d3d = create ? create(kSdkVersion) : nullptr;
  if (!d3d) {
    r.ms = NowMs() - started;
    return r;
  }
  D3DDISPLAYMODE mode{};
  d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
  UINT adapter = D3DADAPTER_DEFAULT;
  // Picks the adapter whose HMONITOR equals `monitor`. If none matches, the default adapter is
  // used. If several match, the last one wins.
  for (UINT a = 0; a < d3d->GetAdapterCount(); ++a)
    if (reinterpret_cast<uintptr_t>(d3d->GetAdapterMonitor(a)) == monitor) adapter = a;
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferFormat = mode.Format;
  pp.hDeviceWindow = window;
  IDirect3DDevice9* device = nullptr;
  const DWORD flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE;
  if (FAILED(d3d->CreateDevice(adapter, D3DDEVTYPE_HAL, window, flags, &pp, &device)) || !device) {
    d3d->Release();
    r.ms = NowMs() - started;
    return r;
  }
  LARGE_INTEGER freq, start, now, previous{};
  QueryPerformanceFrequency(&freq);
  QueryPerformanceCounter(&start);
  const int64_t loopStarted = NowMs();
  r.setupMs = loopStarted - started;
  // Longest interval accepted as a single refresh. At a nominal 60 Hz this is 1000/59, about 16.95
  // ms, so an interval spanning a missed blank (about 33 ms) is dropped. RunRefreshMeter requires
  // a nominal of at least 2, so the divisor is never zero.
  const double longestMs = 1000.0 / (nominal - 1);
  const int wanted = std::min(count, kMostIntervals);
  double sumMs = 0;
  bool havePrevious = false, inBlank = true;  // a blank already under way when we start is not an entry
  // Until at least one interval has been accepted, the reported rate is the nominal one.
  r.hz = nominal;
  now = start;
  while (r.intervals < wanted && Ms(start, now, freq) < kLimitMs) {
    D3DRASTER_STATUS status{};
    const bool blank = SUCCEEDED(device->GetRasterStatus(0, &status)) && status.InVBlank;
    QueryPerformanceCounter(&now);
    // Counts only the transition from outside the blank into it. Polling stays inside a blank for
    // many iterations, and without this check one blank would be counted many times.
    if (blank && !inBlank) {
      // A counter that has not moved forward gives no interval.
      if (havePrevious && now.QuadPart > previous.QuadPart) {
        const double ms = Ms(previous, now, freq);
        if (ms <= longestMs) {
          sumMs += ms;
          ++r.intervals;
          // Running mean over the accepted intervals. For example, 4 intervals summing 66.733 ms
          // give 4 * 1000 / 66.733, about 59.94 Hz.
          r.hz = r.intervals * 1000.0 / sumMs;
          // Messages are dispatched only on every fourth accepted interval, which keeps the
          // interruption to polling short.
          if (r.intervals % 4 == 0) DispatchPending();
        }
      }
      // `previous` moves forward even when the interval was rejected, so after a missed blank the
      // next interval is timed from the blank that was seen last.
      previous = now;
      havePrevious = true;
    }
    inBlank = blank;
  }
  r.loopMs = NowMs() - loopStarted;
  device->Release();
  d3d->Release();
  // Rounds the rate to three decimals. For example, 59.9404 becomes 59940.4 plus 0.5, which
  // truncates to 59940 and gives 59.940.
  r.hz = static_cast<double>(static_cast<int64_t>(r.hz * 1000 + 0.5)) / 1000;
  r.ms = NowMs() - started;
  return r;
}

const wchar_t* SkipSpaces(const wchar_t* p) {
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}
}  // namespace

// For monitor 0x10001, a nominal of 60 and a count of 120, this produces "/MeasureRefresh 10001 60
// 120". The monitor is written in hex because RunRefreshMeter reads it back with base 16.
std::wstring RefreshMeterArguments(uint64_t monitor, int nominal, int count) {
  wchar_t buf[96];
  std::swprintf(buf, sizeof buf / sizeof buf[0], L"%ls %llX %d %d", kMeasureRefreshSwitch,
                static_cast<unsigned long long>(monitor), nominal, count);
  return buf;
}

bool IsRefreshMeterCommand(const wchar_t* arguments) {
  if (!arguments) return false;
  const wchar_t* p = SkipSpaces(arguments);
  const size_t n = std::wcslen(kMeasureRefreshSwitch);
  // Leading blanks are skipped and the switch is compared case-insensitively. It must be followed
  // by the end of the string or a blank, so "/MeasureRefreshX" is rejected.
  return _wcsnicmp(p, kMeasureRefreshSwitch, n) == 0 && (p[n] == 0 || p[n] == L' ' || p[n] == L'\t');
}

int RunRefreshMeter(HINSTANCE instance, const wchar_t* arguments) {
  // Assumes IsRefreshMeterCommand has already accepted the arguments: the switch's length is
  // skipped here without being checked again.
  const wchar_t* p = SkipSpaces(arguments) + std::wcslen(kMeasureRefreshSwitch);
  wchar_t* end = nullptr;
  const uint64_t monitor = std::wcstoull(p, &end, 16);
  // Each number must consume at least one character, otherwise the exit code is 2 and nothing is
  // printed.
  if (end == p) return 2;
  p = end;
  const long nominal = std::wcstol(p, &end, 10);
  if (end == p) return 2;
  p = end;
  const long count = std::wcstol(p, &end, 10);
  // A nominal rate from 2 to 1000 keeps nominal - 1 positive for the interval limit, and a count
  // of at least 1 gives the loop some work to do.
  if (end == p || nominal < 2 || nominal > 1000 || count < 1) return 2;

  // Direct3D wants a window of this process to focus: a hidden one that never shows.
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = L"ZIRRefreshMeter";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                instance, nullptr);
  const RefreshMeasurement r =
      CountVerticalBlanks(window, monitor, static_cast<int>(nominal), static_cast<int>(count));
  if (window) DestroyWindow(window);
  // The outcome of the measurement travels in this printed line. The exit code is 0 once the
  // arguments were readable, even if Direct3D could not be opened.
  const std::string line = RefreshReport(r) + "\r\n";
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  if (out && out != INVALID_HANDLE_VALUE)
    WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  return 0;
}

}  // namespace zir
