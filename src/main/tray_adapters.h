// What the tray menu and the hot keys ask of the manager, one adapter per tray port, each made once what it
// answers from exists: the playback and the program (the watcher, the player link, the exit, the command
// runner), the profile windows and the profile-set reset, the performance window, the encode export, the
// manual crop window, and the About window, the hot-key window, the update check and the autostart entry.
// What no subsystem offers (the jitter test, the last script's window, the custom light window, the GPU
// device rows) keeps its port's stand-in.
#pragma once
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/settings.h"
#include "filterchain/encode_export.h"
#include "main_windows.h"
#include "maintenance/command_runner.h"
#include "maintenance/environment_check.h"
#include "maintenance/win32/win32_update_check.h"
#include "media/win32/manual_crop_window.h"
#include "performance/win32/performance_window.h"
#include "playerlink/ffdshow_link.h"
#include "profiles/profile_set_window.h"
#include "profiles/win32/profile_dialogs.h"
#include "sequences/manager_exit.h"
#include "ui/playback_view.h"
#include "ui/tray_commands.h"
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

// The performance window.
class TrayPerformanceWindow : public NullTrayPerformance {
 public:
  explicit TrayPerformanceWindow(PerformanceWindow& graphs) : graphs_(graphs) {}
  // The menu item shows the window; the hot key also hides it when it is open.
  void TogglePerformance(bool showOnly) override {
    if (!showOnly && graphs_.Handle() && IsWindowVisible(graphs_.Handle()))
      graphs_.Close();
    else
      graphs_.Show();
  }

 private:
  PerformanceWindow& graphs_;
};

// The encode export of the playing video, or of a video the user opens for it.
class TrayEncodeExport : public NullTrayScripts {
 public:
  TrayEncodeExport(EncodeExport& encode, ExportVideoOpener& opener, WatcherHost& watcher)
      : encode_(encode), opener_(opener), watcher_(watcher) {}
  void ExportScript(int mode) override { encode_.Request(mode); }
  void OpenVideoForExport(int mode) override {
    if (PlaybackWatcher* w = watcher_.Watcher()) opener_.Open(mode, *w);
  }

 private:
  EncodeExport& encode_;
  ExportVideoOpener& opener_;
  WatcherHost& watcher_;
};

// The manual crop window behind "Задать вручную..." under the frame crop.
class TrayCropWindow : public NullTrayPictureWindows {
 public:
  explicit TrayCropWindow(Win32ManualCropWindow& window) : window_(window) {}
  void ShowCropWindow() override { window_.Show(); }

 private:
  Win32ManualCropWindow& window_;
};

// The About window, the hot-key window, the update check and the autostart entry.
class TrayProgramWindows : public TrayProgram {
 public:
  TrayProgramWindows(MainWindows& windows, EnvironmentCheck& environment, Win32UpdateCheck& updates,
                     HotKeyWindow& hotKeys)
      : windows_(windows), environment_(environment), updates_(updates), hotKeys_(hotKeys) {}
  void ShowAbout() override { windows_.ShowAbout(); }
  void ShowHotKeyWindow() override { hotKeys_.Show(); }
  void StartUpdateCheck() override { updates_.UserSwitchedOn(); }
  bool Autostart() override { return environment_.Autorun(false, false); }
  void SetAutostart(bool on) override { environment_.Autorun(on, true); }

 private:
  MainWindows& windows_;
  EnvironmentCheck& environment_;
  Win32UpdateCheck& updates_;
  HotKeyWindow& hotKeys_;
};

}  // namespace zir
