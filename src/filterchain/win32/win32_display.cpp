/*
 * Windows display queries behind DisplaySystem. EnumerateMonitors collects each monitor's
 * rectangle and current mode through GDI. It then adds the exact rational refresh from the display
 * configuration API, matching monitors to paths by GDI device name. MonitorOfWindow caches the
 * last window's rectangle and monitor, and a fresh enumeration forgets that cache. Refresh
 * measurement is split into StartMeasurement and FinishMeasurement around the child process in
 * `child_`. Finish waits for the child with a pumped wait, stepping the tray animation as it goes,
 * then parses the child's output. Ending the child is left to the abandon and destructor paths.
 */
#include "filterchain/win32/win32_display.h"

#include <algorithm>
#include <optional>

#include "filterchain/win32/refresh_meter.h"
#include "platform/win32/win32_text.h"

namespace zir {

namespace {

// Passed through EnumDisplayMonitors' LPARAM. `out` and `devices` grow together, so index i of one
// matches index i of the other.
struct Enumeration {
  HWND main;
  std::vector<MonitorEntry>* out;
  std::vector<std::wstring>* devices;
};

BOOL CALLBACK OneMonitor(HMONITOR monitor, HDC dc, LPRECT, LPARAM data) {
  auto* e = reinterpret_cast<Enumeration*>(data);
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  // A monitor whose information cannot be read is skipped in both vectors, which keeps them
  // aligned.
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
    // When the current mode cannot be read, the refresh rate comes from the main window's DC and
    // `interlaced` keeps its default.
    HDC windowDc = GetDC(e->main);
    m.refresh = GetDeviceCaps(windowDc, VREFRESH);
    ReleaseDC(e->main, windowDc);
  }
  e->out->push_back(m);
  e->devices->push_back(info.szDevice);
  return TRUE;
}

// The exact refresh of each display source (its GDI name, "\\.\DISPLAY1") from the display configuration of Windows 7
// and later; user32 is asked at run time, since Windows XP and older Wine have no display configuration.
struct ExactRefresh {
  // The GDI source name, and the refresh as numerator over denominator, for example 60000/1001 for
  // 59.94 Hz.
  std::wstring device;
  uint32_t numerator, denominator;
};

// The three entry points are looked up at run time. If any of them is missing, the list is empty
// and monitors keep only their GDI refresh rate.
std::vector<ExactRefresh> ExactRefreshes() {
  std::vector<ExactRefresh> out;
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (!user32) return out;
  using Sizes = LONG(WINAPI*)(UINT32, UINT32*, UINT32*);
  using Query = LONG(WINAPI*)(UINT32, UINT32*, DISPLAYCONFIG_PATH_INFO*, UINT32*, DISPLAYCONFIG_MODE_INFO*,
                              DISPLAYCONFIG_TOPOLOGY_ID*);
  using DeviceInfo = LONG(WINAPI*)(DISPLAYCONFIG_DEVICE_INFO_HEADER*);
  auto sizes = reinterpret_cast<Sizes>(reinterpret_cast<void*>(GetProcAddress(user32, "GetDisplayConfigBufferSizes")));
  auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(user32, "QueryDisplayConfig")));
  auto info = reinterpret_cast<DeviceInfo>(reinterpret_cast<void*>(GetProcAddress(user32, "DisplayConfigGetDeviceInfo")));
  if (!sizes || !query || !info) return out;
  std::vector<DISPLAYCONFIG_PATH_INFO> paths;
  std::vector<DISPLAYCONFIG_MODE_INFO> modes;
  LONG result = ERROR_INSUFFICIENT_BUFFER;
  // The configuration may change between the two calls: ask again while the buffers are too small.
  for (int tries = 0; tries < 3 && result == ERROR_INSUFFICIENT_BUFFER; ++tries) {
    UINT32 pathCount = 0, modeCount = 0;
    if (sizes(QDC_ONLY_ACTIVE_PATHS, &pathCount, &modeCount) != ERROR_SUCCESS) return out;
    paths.resize(pathCount);
    modes.resize(modeCount);
    // QueryDisplayConfig writes back the counts it actually filled, so the vectors are trimmed to
    // those counts.
    result = query(QDC_ONLY_ACTIVE_PATHS, &pathCount, paths.data(), &modeCount, modes.data(), nullptr);
    paths.resize(pathCount);
    modes.resize(modeCount);
  }
  if (result != ERROR_SUCCESS) return out;
  for (const DISPLAYCONFIG_PATH_INFO& path : paths) {
    DISPLAYCONFIG_RATIONAL rate = path.targetInfo.refreshRate;
    // A path target with no refresh rate of its own falls back to the vSync frequency of its
    // target mode. The index is checked against the mode table first.
    if (rate.Denominator == 0 && path.targetInfo.modeInfoIdx < modes.size() &&
        modes[path.targetInfo.modeInfoIdx].infoType == DISPLAYCONFIG_MODE_INFO_TYPE_TARGET)
      rate = modes[path.targetInfo.modeInfoIdx].targetMode.targetVideoSignalInfo.vSyncFreq;
    // A rate with a zero part would be a meaningless fraction, so that path is skipped.
    if (rate.Numerator == 0 || rate.Denominator == 0) continue;
    DISPLAYCONFIG_SOURCE_DEVICE_NAME name{};
    name.header.type = DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME;
    name.header.size = sizeof name;
    name.header.adapterId = path.sourceInfo.adapterId;
    name.header.id = path.sourceInfo.id;
    if (info(&name.header) != ERROR_SUCCESS) continue;
    out.push_back(ExactRefresh{name.viewGdiDeviceName, rate.Numerator, rate.Denominator});
  }
  return out;
}
}  // namespace

std::vector<MonitorEntry> Win32Display::EnumerateMonitors() {
  lastWindow_ = nullptr;  // the monitors (and their handles) may have changed
  lastMonitor_ = nullptr;
  std::vector<MonitorEntry> out;
  std::vector<std::wstring> devices;
  Enumeration e{main_, &out, &devices};
  EnumDisplayMonitors(nullptr, nullptr, OneMonitor, reinterpret_cast<LPARAM>(&e));
  const std::vector<ExactRefresh> exact = ExactRefreshes();
  // Names are compared case-insensitively. If two paths carry the same name, the later one wins.
  for (size_t i = 0; i < out.size(); ++i)
    for (const ExactRefresh& x : exact)
      if (_wcsicmp(x.device.c_str(), devices[i].c_str()) == 0) {
        out[i].exactNumerator = x.numerator;
        out[i].exactDenominator = x.denominator;
      }
  // The system's monitor count bounds the table.
  const int count = GetSystemMetrics(SM_CMONITORS);
  // When GDI reports more monitors than the system metric, the extras are cut off the end. A
  // metric of 0 leaves the list as it is.
  if (count > 0 && static_cast<int>(out.size()) > count) out.resize(static_cast<size_t>(count));
  return out;
}

// True only for major version 6 with a nonzero minor version. Version 6.0 and every other major
// version give false.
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
  // If the same window is still at the same rectangle, the cached monitor is returned without
  // asking Windows. If the rectangle cannot be read, the cache is dropped.
  if (window != 0 && GetWindowRect(w, &r)) {
    if (w == lastWindow_ && lastMonitor_ && EqualRect(&r, &lastRect_)) return reinterpret_cast<uintptr_t>(lastMonitor_);
  } else {
    lastWindow_ = nullptr;
  }
  // Window 0 gets no monitor from Windows and falls through to the primary monitor found from the
  // point (0,0).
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

Win32Display::~Win32Display() { AbandonMeasurement(); }

// Any earlier child is ended first, so at most one measuring process exists. The start time and
// nominal rate are kept so that FinishMeasurement can use them for its time budget and tray steps.
// The result tells whether the process started.
bool Win32Display::StartMeasurement(uint64_t monitor, int nominal, int count) {
  AbandonMeasurement();
  ProcessRun run;
  // The executable path is quoted so that a folder with spaces stays one argument.
  run.commandLine = "\"" + meter_ + "\" " + Narrow(RefreshMeterArguments(monitor, nominal, count));
  run.hidden = true;
  run.captureOutput = true;
  ProcessOutcome out;
  child_ = StartProcess(run, out);
  childStarted_ = clock_.MonotonicMs();
  childNominal_ = nominal;
  return child_ != nullptr;
}

RefreshMeasurement Win32Display::FinishMeasurement() {
  RefreshMeasurement r;
  if (!child_) {
    r.fault = RefreshMeasurement::Fault::NotStarted;
    return r;
  }
  // The time since the start counts against the limit. If the child started long enough ago,
  // `left` is 0 and the loop does not wait at all.
  const int64_t spent = clock_.MonotonicMs() - childStarted_;
  const int64_t left = std::max<int64_t>(0, kRefreshMeterLimitMs - spent);
  bool ended;
  {
    // The main form's timers wait with us, as in every pumped wait: no handler runs inside itself.
    TimersOff off(pump_.Timers());
    // The tray icon steps as the blanks are counted, so the user sees the manager at work.
    const int step = BusyStepMs(childNominal_);
    int64_t waited = 0;
    ended = false;
    while (!ended && waited < left) {
      // Waits in slices no longer than one tray animation step, so the icon moves between slices.
      const int64_t slice = std::min<int64_t>(step, left - waited);
      ended = WaitPumped(*child_, static_cast<uint32_t>(slice), pump_);
      // The time waited is taken from the clock rather than summed from the slices. A pumped wait
      // can take longer than its slice, and the clock keeps the total within `left`.
      waited = clock_.MonotonicMs() - childStarted_ - spent;
      if (!ended) busy_.Step();
    }
  }
  if (!ended) {
    // A child still running at the deadline is ended and reported as overdue.
    child_->End();
    r.fault = RefreshMeasurement::Fault::Overdue;
  } else if (std::optional<RefreshMeasurement> answer = ParseRefreshReport(child_->Output())) {
    r = *answer;
  } else {
    // The child ended without a readable line. Its exit code is kept, which is 2 when the meter
    // could not read its arguments.
    DWORD code = 0;
    GetExitCodeProcess(static_cast<HANDLE>(child_->Handle()), &code);
    r.fault = RefreshMeasurement::Fault::NoAnswer;
    r.exitCode = code;
  }
  // Forgetting the child means a second FinishMeasurement reports NotStarted.
  child_.reset();
  return r;
}

// Unlike AbandonMeasurement this keeps `child_`, so a FinishMeasurement already waiting can still
// see the process end and read whatever it printed.
void Win32Display::EndMeasuringProcess() {
  if (child_ && child_->Running()) child_->End();
}

void Win32Display::AbandonMeasurement() {
  if (child_ && child_->Running()) child_->End();
  child_.reset();
}

// The result of StartMeasurement is not checked here. If the child did not start,
// FinishMeasurement reports NotStarted.
RefreshMeasurement Win32Display::MeasureRefresh(uint64_t monitor, int nominal, int count) {
  StartMeasurement(monitor, nominal, count);
  return FinishMeasurement();
}

}  // namespace zir
