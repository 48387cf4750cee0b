#include <windows.h>

#include "manager_app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  static zir::ManagerApp app;  // lives until the process ends
  return app.Run(instance);
}
