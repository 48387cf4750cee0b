// The displays as Windows has them: the monitors, their current modes and the exact refresh the display
// configuration states, the monitor of a window, and the refresh measured from Direct3D 9's raster status.
// The measurement runs in a short-lived process of its own (ZIRMgr.exe /MeasureRefresh, refresh_meter.h),
// so Direct3D and the display driver never stay in the tray program's memory.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "app/busy_animation.h"
#include "filterchain/monitors.h"
#include "platform/clock.h"
#include "platform/message_pump.h"
#include "platform/win32/process_runner.h"

namespace zir {

class Win32Display : public DisplaySystem {
 public:
  // `meter`: the measuring process's executable (the manager's own).
  // `busy` steps while the manager waits for the measurement.
  Win32Display(HWND mainWindow, TimedMessagePump& pump, Clock& clock, std::string meter, BusyAnimation& busy)
      : main_(mainWindow), pump_(pump), clock_(clock), meter_(std::move(meter)), busy_(busy) {}
  ~Win32Display() override;
  std::vector<MonitorEntry> EnumerateMonitors() override;
  bool DoublesInterlaced() override;
  uint64_t MonitorOfWindow(uint64_t window) override;
  RefreshMeasurement MeasureRefresh(uint64_t monitor, int nominal, int count) override;
  bool StartMeasurement(uint64_t monitor, int nominal, int count) override;
  RefreshMeasurement FinishMeasurement() override;
  void AbandonMeasurement() override;
  // Ends a measuring process still running, leaving its handle to whoever waits for it.
  void EndMeasuringProcess();

  // The longest the counting of blanks may take.
  static constexpr int kLimitMs = 4000;

 private:
  HWND main_;
  TimedMessagePump& pump_;
  Clock& clock_;
  std::string meter_;
  BusyAnimation& busy_;
  std::unique_ptr<StartedProcess> child_;
  int childNominal_ = 0;  // the measuring process started and not yet read
  int64_t childStarted_ = 0;
  // The last window asked about, where it stood and on which monitor: Timer2 asks on every tick, and a
  // window that has not moved is on the monitor it was on (a new enumeration forgets this).
  HWND lastWindow_ = nullptr;
  RECT lastRect_{};
  HMONITOR lastMonitor_ = nullptr;
};

}  // namespace zir
