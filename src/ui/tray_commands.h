// What the tray menu and the hot keys ask of the rest of the manager, one interface per service they
// address. The user interface sits beside the subsystems it drives, so it names what it needs here and the
// composition root answers it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/null_port.h"
#include "ui/menu_file.h"

namespace zir {

// The playback and the program.
class TrayCommands {
 public:
  virtual ~TrayCommands() = default;
  // The exit command: asks while a smoothed video plays, then the orderly end.
  virtual void Exit() = 0;
  // Ends the program without asking (the menu file is missing).
  virtual void Quit() = 0;
  // The user's ExtCmd hook of a setting the menu changed.
  virtual void RunHook(const std::string& key, const std::string& value) = 0;
  // The playing video is set up again with the changed settings.
  virtual void ReapplyPlayback() = 0;
  virtual void RefreshEngineSettings() = 0;
  // "Остановить работу ZIR": stops or resumes the manager.
  virtual void StopOrResume() = 0;
  virtual bool SmoothingActive() = 0;
  virtual bool DecoderConnected() = 0;
  virtual bool AvisynthOn() = 0;
  virtual int64_t DecoderParam(int id) = 0;
  virtual void SetDecoderParam(int id, int64_t value) = 0;
  // The playing file and the decoder's position and duration in seconds.
  virtual bool PlaybackPosition(std::string& file, int64_t& positionSec, int64_t& durationSec) = 0;
  virtual void ApplyPlayerPriority() = 0;
  virtual void OpenInEditor(const std::string& path) = 0;
  virtual void WriteDiagnostics() = 0;
  // The conversion of the smoothed video ("23.976 * (5 : 2) = 59.94 fps"); empty without a profile.
  virtual std::string PlayingConversion() = 0;
  // Whether the stereo layout fits the frame of the connected decoder (any does without one).
  virtual bool StereoModeAllowed(int mode) = 0;
  // The order the stereo hot key steps through the layouts for the connected decoder's video, and that
  // decoder's window (the order is made once per window); empty without a frame.
  virtual std::string StereoCycle(uint64_t& window) = 0;
};

class NullTrayCommands : public TrayCommands {
 public:
  void Exit() override {}
  void Quit() override {}
  void RunHook(const std::string&, const std::string&) override {}
  void ReapplyPlayback() override {}
  void RefreshEngineSettings() override {}
  void StopOrResume() override {}
  bool SmoothingActive() override { return false; }
  bool DecoderConnected() override { return false; }
  bool AvisynthOn() override { return false; }
  int64_t DecoderParam(int) override { return 0; }
  void SetDecoderParam(int, int64_t) override {}
  bool PlaybackPosition(std::string&, int64_t&, int64_t&) override { return false; }
  void ApplyPlayerPriority() override {}
  void OpenInEditor(const std::string&) override {}
  void WriteDiagnostics() override {}
  std::string PlayingConversion() override { return {}; }
  bool StereoModeAllowed(int) override { return true; }
  std::string StereoCycle(uint64_t&) override { return {}; }
};

// The profiles behind the profile submenu and the active-profile hot key (the profile windows and the
// profile-set reset).
class TrayProfiles {
 public:
  virtual ~TrayProfiles() = default;
  virtual std::vector<std::string> ProfileNames() = 0;
  virtual std::string ActiveProfile() = 0;
  virtual void ShowProfile(const std::string& name) = 0;
  virtual bool ProfileWindowShown() = 0;
  virtual void CloseProfileWindow() = 0;
  virtual void AddProfile() = 0;
  virtual void DeleteProfile() = 0;
  virtual void ResetProfiles() = 0;
};

class NullTrayProfiles : public TrayProfiles {
 public:
  std::vector<std::string> ProfileNames() override { return {}; }
  std::string ActiveProfile() override { return {}; }
  void ShowProfile(const std::string&) override {}
  bool ProfileWindowShown() override { return false; }
  void CloseProfileWindow() override {}
  void AddProfile() override {}
  void DeleteProfile() override {}
  void ResetProfiles() override {}
};

// The performance measuring: its window and the OpenCL devices of the GPU switch.
class TrayPerformance {
 public:
  virtual ~TrayPerformance() = default;
  virtual void TogglePerformance(bool showOnly) = 0;
  // The names of the OpenCL devices the hardware detection found, in device order (a device without a
  // name is not offered); empty when there is none, and then the GPU switch is unavailable.
  virtual std::vector<std::string> GpuDevices() = 0;
};

class NullTrayPerformance : public TrayPerformance {
 public:
  void TogglePerformance(bool) override {}
  std::vector<std::string> GpuDevices() override { return {}; }
};

// The scripts: the encode export of the playing video and the wrapper script of the last playback.
class TrayScripts {
 public:
  virtual ~TrayScripts() = default;
  // The encode export of the playing video: mode 1 saves the script as a file, 2 installs it as an
  // XviD4PSP 5 filtering preset.
  virtual void ExportScript(int mode) = 0;
  // Nothing plays: asks for a video, plays it with the shipped player and exports once it plays smoothed.
  virtual void OpenVideoForExport(int mode) = 0;
  virtual void ShowLastScript() = 0;
};

class NullTrayScripts : public TrayScripts {
 public:
  void ExportScript(int) override {}
  void OpenVideoForExport(int) override {}
  void ShowLastScript() override {}
};

// The windows that edit the picture of the playing video: the manual crop and the custom edge light.
class TrayPictureWindows {
 public:
  virtual ~TrayPictureWindows() = default;
  virtual void ShowCropWindow() = 0;
  virtual void ShowCustomLightWindow() = 0;
};

class NullTrayPictureWindows : public TrayPictureWindows {
 public:
  void ShowCropWindow() override {}
  void ShowCustomLightWindow() override {}
};

// The program itself: the About window, the hot-key window, the update check, the autostart entry and the
// RIZevedu settings program.
class TrayProgram {
 public:
  virtual ~TrayProgram() = default;
  virtual void ShowAbout() = 0;
  virtual void ShowHotKeyWindow() = 0;
  virtual void StartUpdateCheck() = 0;
  virtual bool Autostart() = 0;
  virtual void SetAutostart(bool on) = 0;
  // The RIZevedu light's own settings program, rizevedu.exe of the program folder.
  virtual void ConfigureRizevedu() = 0;
};

class NullTrayProgram : public TrayProgram {
 public:
  void ShowAbout() override {}
  void ShowHotKeyWindow() override {}
  void StartUpdateCheck() override {}
  bool Autostart() override { return false; }
  void SetAutostart(bool) override {}
  void ConfigureRizevedu() override {}
};

// What the tray reaches, one port per service; a port left as it is stays its do-nothing stand-in.
struct TrayPorts {
  TrayCommands* commands = NullPort<NullTrayCommands>();
  TrayProfiles* profiles = NullPort<NullTrayProfiles>();
  TrayPerformance* performance = NullPort<NullTrayPerformance>();
  TrayScripts* scripts = NullPort<NullTrayScripts>();
  TrayPictureWindows* picture = NullPort<NullTrayPictureWindows>();
  TrayProgram* program = NullPort<NullTrayProgram>();
};

// The notification-area icon and the popup, as the platform shows them.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  // Icon resource MYICON<n> and the hint.
  virtual void Show(int icon, const std::string& hint) = 0;
};

// The popup at the cursor: returns the id of the chosen item, 0 when the user chose none.
class MenuHost {
 public:
  virtual ~MenuHost() = default;
  virtual int Track(const std::vector<MenuNode>& menu) = 0;
};

// What the icon and the hot keys tell the tray: the icon's mouse, the icon back after the notification area
// restarted, a hot key pressed. The tray is made over the icon that reports to it, so the icon starts at
// the stand-in and is given the tray once it exists.
class TrayInput {
 public:
  virtual ~TrayInput() = default;
  virtual void OnRightClick() = 0;
  virtual void OnDoubleClick() = 0;
  virtual void ShowAgain() = 0;
  virtual void OnHotKey(int id) = 0;
};

class NullTrayInput : public TrayInput {
 public:
  void OnRightClick() override {}
  void OnDoubleClick() override {}
  void ShowAgain() override {}
  void OnHotKey(int) override {}
};

}  // namespace zir
