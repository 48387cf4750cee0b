// What the tray menu and the hot keys ask of the rest of the manager. The user interface sits beside the
// subsystems it drives, so it names what it needs here and the composition root answers it; the windows
// of subsystems still to come have do-nothing stand-ins.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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
};

// The windows and checks the menu opens.
class TrayWindows {
 public:
  virtual ~TrayWindows() = default;
  virtual void ShowAbout() = 0;
  virtual std::vector<std::string> ProfileNames() = 0;
  virtual std::string ActiveProfile() = 0;
  virtual void ShowProfile(const std::string& name) = 0;
  virtual bool ProfileWindowShown() = 0;
  virtual void CloseProfileWindow() = 0;
  virtual void AddProfile() = 0;
  virtual void DeleteProfile() = 0;
  virtual void ResetProfiles() = 0;
  virtual void TogglePerformance(bool showOnly) = 0;
  virtual void ShowHotKeyWindow() = 0;
  virtual void ShowCropWindow() = 0;
  virtual void ShowCustomLightWindow() = 0;
  virtual void StartUpdateCheck() = 0;
  virtual bool Autostart() = 0;
  virtual void SetAutostart(bool on) = 0;
  // The encode export of the playing video: mode 1 saves the script as a file, 2 installs it as an
  // XviD4PSP 5 filtering preset.
  virtual void ExportScript(int mode) = 0;
  // Nothing plays: asks for a video, plays it with the shipped player and exports once it plays smoothed.
  virtual void OpenVideoForExport(int mode) = 0;
  virtual void ToggleJitterTest() = 0;
  virtual void ShowLastScript() = 0;
  // The GPU devices besides the first, for the zir_libflowgpu rows.
  virtual std::vector<std::string> GpuDevices() = 0;
};

class NullTrayWindows : public TrayWindows {
 public:
  void ShowAbout() override {}
  std::vector<std::string> ProfileNames() override { return {}; }
  std::string ActiveProfile() override { return {}; }
  void ShowProfile(const std::string&) override {}
  bool ProfileWindowShown() override { return false; }
  void CloseProfileWindow() override {}
  void AddProfile() override {}
  void DeleteProfile() override {}
  void ResetProfiles() override {}
  void TogglePerformance(bool) override {}
  void ShowHotKeyWindow() override {}
  void ShowCropWindow() override {}
  void ShowCustomLightWindow() override {}
  void StartUpdateCheck() override {}
  bool Autostart() override { return false; }
  void SetAutostart(bool) override {}
  void ExportScript(int) override {}
  void OpenVideoForExport(int) override {}
  void ToggleJitterTest() override {}
  void ShowLastScript() override {}
  std::vector<std::string> GpuDevices() override { return {}; }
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

}  // namespace zir
