// The composition root: creates the platform adapters, the subsystems and the windows, gives every port
// its implementation (or leaves the subsystem's do-nothing stand-in where the subsystem is not built yet),
// attaches Form1's message slots, runs start-up and the message loop, and runs the exit.
#pragma once
#include <windows.h>

#include <memory>

#include "app/app_state.h"
#include "app/log.h"
#include "app/reporter.h"
#include "app/settings.h"
#include "app/win32/win32_message_boxes.h"
#include "crop_scripts.h"
#include "encode_adapters.h"
#include "filterchain/win32/win32_save_dialog.h"
#include "form_messages.h"
#include "link_adapters.h"
#include "load_adapters.h"
#include "main_windows.h"
#include "maintenance/win32/win32_command_runner.h"
#include "media/crop_detector.h"
#include "manual_crop_host.h"
#include "media/edge_light.h"
#include "media/frame_rate_monitor.h"
#include "filterchain/monitors.h"
#include "filterchain/win32/win32_display.h"
#include "monitor_adapters.h"
#include "performance/hardware_detection.h"
#include "performance/win32/win32_hardware.h"
#include "maintenance/win32/win32_environment_check.h"
#include "maintenance/win32/win32_update_check.h"
#include "performance/index_sampler.h"
#include "performance/win32/performance_window.h"
#include "performance/win32/win32_load_readings.h"
#include "platform/win32/message_pump.h"
#include "platform/win32/message_router.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_filesystem.h"
#include "platform/win32/win32_registry.h"
#include "playerlink/engine_link.h"
#include "playerlink/win32/win32_pipe_channel.h"
#include "playerlink/win32/win32_ports.h"
#include "profiles/profile_store.h"
#include "test_clock.h"
#include "ui/language.h"
#include "ui/osd.h"
#include "ui/playback_view.h"
#include "ui/tray.h"
#include "ui/win32/win32_hot_keys.h"
#include "ui/win32/win32_tray_icon.h"
#include "profiles/win32/reset_profiles_window.h"
#include "ui/tray_busy_animation.h"
#include "ui/win32/hot_key_window.h"
#include "tray_adapters.h"
#include "reset_adapters.h"
#include "profile_adapters.h"
#include "watcher_host.h"
#include "sequences/manager_exit.h"
#include "sequences/win32/startup_host.h"

namespace zir {

class ManagerApp : public AppletCloseListener, public ManagerWindows, public IdleQuery {
 public:
  int Run(HINSTANCE instance);

  // The applet closes: the exit's finish, the watcher stopped, the timers off.
  void OnAppletClose() override;
  // ManagerWindows
  void CloseWindows() override;
  void CloseApplication() override { windows_.CloseApplet(); }
  // IdleQuery: the watcher waits for a video while Timer1 runs.
  bool WaitingForVideo() override { return windows_.Timer1().Enabled(); }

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
  MainWindows windows_{router_, *this};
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
  std::unique_ptr<Tray> view_;
  std::unique_ptr<Win32CommandRunner> commands_;
  std::unique_ptr<ProfileFolderScan> profiles_;
  Win32PipeChannel pipeChannel_;
  std::unique_ptr<SamplerOverEngineWrites> engineWrites_;
  std::unique_ptr<EngineLink> engine_;
  std::unique_ptr<CommandCropScripts> cropScripts_;
  std::unique_ptr<CropDetector> crop_;
  std::unique_ptr<EdgeLight> light_;
  // Hardware detection at start-up, with the benchmark library of the program folder.
  Win32SystemProbe probe_;
  ZirAssistLibrary assist_{state_.folders.program};
  std::unique_ptr<HardwareDetection> hardware_;
  // The environment and update checks.
  TestShiftedClock updateClock_{clock_};
  std::unique_ptr<Win32EnvironmentCheck> environment_;
  std::unique_ptr<Win32UpdateCheck> updates_;
  // The encode export.
  std::unique_ptr<Win32SaveDialog> saveDialog_;
  std::unique_ptr<EncodeExportOverManager> encodeHost_;
  std::unique_ptr<EncodeScriptExport> encode_;
  std::unique_ptr<Win32OpenDialog> openDialog_;
  std::unique_ptr<ExportVideoOpener> videoOpener_;
  // The performance index.
  std::unique_ptr<Win32LoadReadings> loadReadings_;
  std::unique_ptr<PlaybackForSampler> samplerPlayback_;
  std::unique_ptr<IndexSampler> sampler_;
  std::unique_ptr<PerformanceWindow> graphs_;
  // The profile-set reset.
  std::unique_ptr<MachineClassOverBenchmark> machineClass_;
  std::unique_ptr<ProfileSetAfterReset> resetListener_;
  std::unique_ptr<ResetProfilesWindow> resetWindow_;
  std::unique_ptr<ManualCropHostAdapter> cropHost_;
  std::unique_ptr<Win32ManualCropWindow> cropWindow_;
  // What the tray's items reach, one adapter per service.
  std::unique_ptr<TrayPlayback> trayPlayback_;
  std::unique_ptr<TrayProfileWindows> trayProfiles_;
  std::unique_ptr<TrayPerformanceWindow> trayPerformance_;
  std::unique_ptr<TrayEncodeExport> trayScripts_;
  std::unique_ptr<TrayCropWindow> trayPicture_;
  std::unique_ptr<TrayProgramWindows> trayProgram_;
  // The profile windows.
  std::unique_ptr<ProfileWindowsAdapter> profileHost_;
  std::unique_ptr<Win32ProfileWindows> profileWindows_;
  // The playback watcher and the exit.
  std::unique_ptr<WatcherHost> watcher_;
  std::unique_ptr<FormMessages> formMessages_;
  std::unique_ptr<ManagerExit> exit_;
  // The hot-key window the menu opens, and the tray's busy pictures while tools and benchmarks run.
  std::unique_ptr<HotKeyWindow> hotKeyWindow_;
  std::unique_ptr<TrayBusyAnimation> busy_;
  // The monitors, ReClock and the rate of the playing video.
  std::unique_ptr<Win32Display> display_;
  std::unique_ptr<PlayerForMonitors> playerForMonitors_;
  std::unique_ptr<MonitorTable> monitors_;
  std::unique_ptr<RegistryReClock> reclock_;
  std::unique_ptr<RateMonitor> rateMonitor_;
};

}  // namespace zir
