// The composition root: creates the platform adapters, the subsystems and the windows, wires the start-up
// steps to the subsystems that own them, and runs the message loop.
#pragma once
#include <windows.h>

#include "app/log.h"
#include "app/reporter.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/win32/startup_host.h"
#include "main_windows.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_filesystem.h"
#include "platform/win32/win32_registry.h"
#include "playerlink/win32/link_module.h"
#include "ui/language.h"
#include "watcher/win32/watcher_module.h"

#include <memory>

namespace zir {

class ManagerApp {
 public:
  int Run(HINSTANCE instance);

 private:
  void WireSteps();
  void OnClose();

  Win32FileSystem fs_;
  Win32Registry reg_;
  Win32Clock clock_;
  Win32MessageBoxes boxes_;
  Win32StartupHost host_;
  Log log_{fs_, clock_};
  Reporter reporter_{log_, boxes_};
  SettingsFiles settings_{fs_};
  std::unique_ptr<Language> language_;  // translates once the language file is loaded
  AppState state_;
  StartupSteps steps_;
  MainWindows windows_;
  std::unique_ptr<PlayerLinkModule> link_;  // ffdshow's remote link, registry set-up and exit path
  std::unique_ptr<WatcherModule> watcher_;  // the three timers and the playback states
};

}  // namespace zir
