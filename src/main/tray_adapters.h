// What the tray menu and the hot keys ask of the manager, one adapter per tray port, each made once what it
// answers from exists: the playback and the program (the watcher, the player link, the exit, the command
// runner), the profile windows and the profile-set reset, the performance window, the encode export, the
// manual crop window and the custom light window, and the About window, the hot-key window, the update
// check, the autostart entry and the RIZevedu settings program.
#pragma once
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/settings.h"
#include "filterchain/encode_export.h"
#include "filterchain/wrapper_script.h"
#include "main_windows.h"
#include "maintenance/command_runner.h"
#include "maintenance/launch_rules.h"
#include "maintenance/environment_check.h"
#include "maintenance/win32/win32_update_check.h"
#include "media/win32/manual_crop_window.h"
#include "performance/hardware_detection.h"
#include "performance/win32/performance_window.h"
#include "playerlink/ffdshow_link.h"
#include "profiles/profile_set_window.h"
#include "profiles/win32/profile_dialogs.h"
#include "sequences/manager_exit.h"
#include "ui/playback_view.h"
#include "ui/tray_commands.h"
#include "ui/language.h"
#include "ui/win32/hot_key_window.h"
#include "watcher/export_video_opener.h"
#include "watcher_host.h"

namespace zir {

struct TrayPlaybackParts {
  FfdshowLink& link;
  CommandRunner& commands;
  MainWindows& windows;
  FileSystem& fs;
  SettingsFiles& settings;  // the engine refresh and the player's priority read them
  const AppState& state;
  WatcherHost& watcher;
  ManagerExit& exit;
  PlaybackView& view;       // the suspend check mark
};

// The playback and the program: the exit, the hooks, the set-up again, the decoder's parameters.
class TrayPlayback : public TrayCommands {
 public:
  explicit TrayPlayback(const TrayPlaybackParts& parts) : p_(parts) {}
  void Exit() override { p_.exit.Request(); }
  void Quit() override { p_.windows.CloseApplet(); }
  void RunHook(const std::string& key, const std::string& value) override { p_.commands.RunHook(key, value); }
  void ReapplyPlayback() override { p_.watcher.SetUpAgain(); }
  void RefreshEngineSettings() override;
  void StopOrResume() override;
  bool SmoothingActive() override { return p_.watcher.SmoothingActive(); }
  bool DecoderConnected() override { return p_.link.Alive(); }
  bool AvisynthOn() override { return p_.link.Alive() && p_.link.GetParam(ffparam::kAvsOn) != 0; }
  int64_t DecoderParam(int id) override { return p_.link.GetParam(id); }
  void SetDecoderParam(int id, int64_t value) override { p_.link.SetParam(id, value); }
  bool PlaybackPosition(std::string& file, int64_t& positionSec, int64_t& durationSec) override;
  void ApplyPlayerPriority() override;
  void OpenInEditor(const std::string& path) override { p_.commands.OpenInEditor(path); }
  std::string PlayingConversion() override;
  bool StereoModeAllowed(int mode) override;
  std::string StereoCycle(uint64_t& window) override;
  // The report of the last processed video, as the watcher wrote it when the video was set up, in the editor.
  void WriteDiagnostics() override;

 private:
  TrayPlaybackParts p_;
};

// The profile windows and the profile-set reset behind the profile menu.
class TrayProfileWindows : public TrayProfiles {
 public:
  TrayProfileWindows(FileSystem& fs, const AppState& state, WatcherHost& watcher, Win32ProfileWindows& windows,
                     ProfileSetWindow& reset)
      : fs_(fs), state_(state), watcher_(watcher), windows_(windows), reset_(reset) {}
  std::vector<std::string> ProfileNames() override;
  std::string ActiveProfile() override;
  void ShowProfile(const std::string& name) override { windows_.ShowSetup(name); }
  bool ProfileWindowShown() override { return windows_.SetupShown(); }
  void CloseProfileWindow() override { windows_.CloseSetup(); }
  void AddProfile() override { windows_.ShowAdd(); }
  void DeleteProfile() override { windows_.ShowDelete(); }
  void ResetProfiles() override { reset_.Show(); }

 private:
  FileSystem& fs_;
  const AppState& state_;
  WatcherHost& watcher_;
  Win32ProfileWindows& windows_;
  ProfileSetWindow& reset_;
};

// The performance window, and the OpenCL devices the hardware detection found.
class TrayPerformanceWindow : public TrayPerformance {
 public:
  TrayPerformanceWindow(PerformanceWindow& graphs, const HardwareDetection& hardware)
      : graphs_(graphs), hardware_(hardware) {}
  // The menu item shows the window; the hot key also hides it when it is open.
  void TogglePerformance(bool showOnly) override {
    if (!showOnly && graphs_.Handle() && IsWindowVisible(graphs_.Handle()))
      graphs_.Close();
    else
      graphs_.Show();
  }
  std::vector<std::string> GpuDevices() override {
    std::vector<std::string> names;
    for (const OpenClDevice& d : hardware_.Devices()) names.push_back(d.name);
    return names;
  }

 private:
  PerformanceWindow& graphs_;
  const HardwareDetection& hardware_;
};

// The encode export of the playing video, or of a video the user opens for it; the script of the last
// playback in the editor.
class TrayEncodeExport : public TrayScripts {
 public:
  TrayEncodeExport(EncodeExport& encode, ExportVideoOpener& opener, WatcherHost& watcher, CommandRunner& commands,
                   const Folders& folders)
      : encode_(encode), opener_(opener), watcher_(watcher), commands_(commands), folders_(folders) {}
  void ExportScript(int mode) override { encode_.Request(mode); }
  void OpenVideoForExport(int mode) override {
    if (PlaybackWatcher* w = watcher_.Watcher()) opener_.Open(mode, *w);
  }
  // The script the "play" command wrote for the last video, as the decoder's wrapper imports it.
  void ShowLastScript() override { commands_.OpenInEditor(folders_.settingsRoot + kMainScript); }

 private:
  EncodeExport& encode_;
  ExportVideoOpener& opener_;
  WatcherHost& watcher_;
  CommandRunner& commands_;
  const Folders& folders_;
};

// The manual crop window behind "Задать вручную..." under the frame crop, and the custom light window
// behind the light type "Своя...".
class TrayCropWindow : public TrayPictureWindows {
 public:
  TrayCropWindow(Win32ManualCropWindow& window, Win32ProfileWindows& light) : window_(window), light_(light) {}
  void ShowCropWindow() override { window_.Show(); }
  void ShowCustomLightWindow() override { light_.ShowCustomLight(); }

 private:
  Win32ManualCropWindow& window_;
  Win32ProfileWindows& light_;
};

// The About window, the hot-key window, the update check, the autostart entry and the RIZevedu settings.
struct TrayProgramParts {
  MainWindows& windows;
  EnvironmentCheck& environment;
  Win32UpdateCheck& updates;
  HotKeyWindow& hotKeys;
  CommandRunner& commands;
  const Language& language;
  const Folders& folders;
};

class TrayProgramWindows : public TrayProgram {
 public:
  explicit TrayProgramWindows(const TrayProgramParts& parts) : p_(parts) {}
  void ShowAbout() override { p_.windows.ShowAbout(); }
  void ShowHotKeyWindow() override { p_.hotKeys.Show(); }
  void StartUpdateCheck() override { p_.updates.UserSwitchedOn(); }
  bool Autostart() override { return p_.environment.Autorun(false, false); }
  void SetAutostart(bool on) override { p_.environment.Autorun(on, true); }
  // rizevedu.exe with the user's id and the language in use, so that it speaks the manager's language.
  void ConfigureRizevedu() override {
    p_.commands.StartProgram(p_.folders.program + "rizevedu.exe",
                             RizeveduArguments(p_.updates.UserId(), p_.language.FileName()));
  }

 private:
  TrayProgramParts p_;
};

}  // namespace zir
