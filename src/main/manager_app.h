// The composition root: creates the platform adapters, the subsystems and the windows, gives every port
// its implementation (or leaves the subsystem's do-nothing stand-in where the subsystem is not built yet),
// attaches Form1's message slots, runs start-up and the message loop, and runs the exit.
#pragma once
#include <windows.h>

#include <memory>

#include "app/app_state.h"
#include "app/log.h"
#include "app/manager_exit.h"
#include "app/reporter.h"
#include "app/settings.h"
#include "app/win32/startup_host.h"
#include "link_adapters.h"
#include "main_windows.h"
#include "maintenance/win32/win32_command_runner.h"
#include "platform/win32/message_pump.h"
#include "platform/win32/message_router.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_filesystem.h"
#include "platform/win32/win32_registry.h"
#include "playerlink/win32/win32_ports.h"
#include "profiles/profile_store.h"
#include "ui/language.h"
#include "ui/osd.h"
#include "ui/playback_view.h"
#include "ui/tray.h"
#include "ui/win32/win32_hot_keys.h"
#include "ui/win32/win32_tray_icon.h"
#include "tray_adapters.h"
#include "watcher_host.h"

namespace zir {

class ManagerApp : public AppletCloseListener, public ManagerWindows {
 public:
  int Run(HINSTANCE instance);

  // The applet closes: the exit's finish, the watcher stopped, the timers off.
  void OnAppletClose() override;
  // ManagerWindows
  void CloseWindows() override;
  void CloseApplication() override { windows_.CloseApplet(); }

 private:
  void Compose();

  Win32FileSystem fs_;
  Win32Registry reg_;
  Win32Clock clock_;
  Win32MessageBoxes boxes_;
  Win32StartupHost host_;
  Log log_{fs_, clock_};
  Reporter reporter_{log_, boxes_};
  SettingsFiles settings_{fs_};
  AppState state_;
  MessageRouter router_;
  MainWindows windows_;
  Win32MessagePump pump_{clock_};
  Win32RemotePort remote_;
  Win32ProcessPort processes_;
  std::unique_ptr<Language> language_;  // translates once the language file is loaded
  // The player link.
  std::unique_ptr<PlayerTracker> players_;
  std::unique_ptr<FfdshowLink> link_;
  std::unique_ptr<FfdshowSetupOverLink> ffdshow_;
  std::unique_ptr<LinkMessages> linkMessages_;
  // What the user sees, the commands, the profiles' start-up scan.
  std::unique_ptr<DecoderOsd> osdPort_;
  std::unique_ptr<Osd> osd_;
  HINSTANCE instance_ = nullptr;
  std::unique_ptr<Win32TrayIcon> trayIcon_;
  std::unique_ptr<Win32HotKeys> hotKeys_;
  std::unique_ptr<TrayAdapter> trayAdapter_;
  std::unique_ptr<Tray> view_;
  std::unique_ptr<Win32CommandRunner> commands_;
  std::unique_ptr<ProfileFolderScan> profiles_;
  // The playback watcher and the exit.
  std::unique_ptr<WatcherHost> watcher_;
  std::unique_ptr<ManagerExit> exit_;
};

}  // namespace zir
