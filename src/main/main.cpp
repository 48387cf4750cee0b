#include <windows.h>

#include "filterchain/win32/refresh_meter.h"
#include "manager_app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
  // The manager started by itself to measure a monitor's refresh: that process only measures and ends.
  if (zir::IsRefreshMeterCommand(arguments)) return zir::RunRefreshMeter(instance, arguments);
  static zir::ManagerApp app;  // lives until the process ends
  return app.Run(instance);
}
