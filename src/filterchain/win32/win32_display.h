// The displays as Windows has them: the monitors and their current modes, the monitor of a window, and
// the refresh measured from Direct3D 9's raster status. d3d9.dll is loaded when a measurement needs it,
// so the manager starts on a system without it.
#pragma once
#include <windows.h>

#include "filterchain/monitors.h"
#include "platform/clock.h"
#include "platform/message_pump.h"

namespace zir {

class Win32Display : public DisplaySystem {
 public:
  Win32Display(HWND mainWindow, MessagePump& pump, Clock& clock) : main_(mainWindow), pump_(pump), clock_(clock) {}
  std::vector<MonitorEntry> EnumerateMonitors() override;
  bool DoublesInterlaced() override;
  uint64_t MonitorOfWindow(uint64_t window) override;
  RefreshMeasurement MeasureRefresh(uint64_t monitor, int nominal, int count) override;

  // The longest a measurement may take.
  static constexpr int kLimitMs = 4000;

 private:
  HWND main_;
  MessagePump& pump_;
  Clock& clock_;
  // The last window asked about, where it stood and on which monitor: Timer2 asks on every tick, and a
  // window that has not moved is on the monitor it was on (a new enumeration forgets this).
  HWND lastWindow_ = nullptr;
  RECT lastRect_{};
  HMONITOR lastMonitor_ = nullptr;
};

}  // namespace zir
