// What the tray menu and the hot keys ask of the manager, answered by the subsystems the composition root
// holds, one group per tray port: the playback and the program (the watcher, the player link, the exit,
// the command runner), the profile windows and the profile-set reset, the performance window, the encode
// export, the manual crop window, and the About window, the hot-key window, the update check and the
// autostart entry. What no subsystem offers (the jitter test, the last script's window, the custom light
// window, the GPU device rows) keeps its port's stand-in.
#pragma once
#include <string>
#include <vector>

#include "app/app_state.h"
#include "sequences/manager_exit.h"
#include "filterchain/encode_export.h"
#include "main_windows.h"
#include "maintenance/command_runner.h"
#include "maintenance/environment_check.h"
#include "maintenance/win32/win32_update_check.h"
#include "media/win32/manual_crop_window.h"
#include "performance/win32/performance_window.h"
#include "profiles/profile_set_window.h"
#include "profiles/win32/profile_dialogs.h"
#include "playerlink/ffdshow_link.h"
#include "ui/tray.h"
#include "ui/win32/hot_key_window.h"
#include "watcher/export_video_opener.h"
#include "watcher_host.h"

namespace zir {

class TrayAdapter : public TrayCommands,
                    public TrayProfiles,
                    public NullTrayPerformance,
                    public NullTrayScripts,
                    public NullTrayPictureWindows,
                    public TrayProgram {
 public:
  TrayAdapter(FfdshowLink& link, CommandRunner& commands, MainWindows& windows, FileSystem& fs, const AppState& state)
      : link_(link), commands_(commands), windows_(windows), fs_(fs), state_(state) {}
  // The watcher and the exit are made after the tray they report to.
  void Bind(Tray& tray, WatcherHost& watcher, ManagerExit& exit) {
    tray_ = &tray;
    watcher_ = &watcher;
    exit_ = &exit;
  }
  // The update check, the autostart entry and the performance window behind their menu items.
  void BindServices(EnvironmentCheck& environment, Win32UpdateCheck& updates, PerformanceWindow& graphs) {
    environment_ = &environment;
    updates_ = &updates;
    graphs_ = &graphs;
  }

  // The window of "Сбросить профили".
  void BindProfileReset(ProfileSetWindow& reset) { reset_ = &reset; }
  // The encode export behind the two export items.
  void BindExport(EncodeExport& encode) { encode_ = &encode; }
  void BindHotKeyWindow(HotKeyWindow& window) { hotKeyWindow_ = &window; }
  // The settings the engine refresh and the player's priority read.
  void BindSettings(SettingsFiles& settings) { settings_ = &settings; }
  // The manual crop window behind "Задать вручную..." under the frame crop.
  void BindCropWindow(Win32ManualCropWindow& window) { cropWindow_ = &window; }
  void BindVideoOpener(ExportVideoOpener& opener) { opener_ = &opener; }

  // TrayCommands
  void Exit() override {
    if (exit_) exit_->Request();
  }
  void Quit() override { windows_.CloseApplet(); }
  void RunHook(const std::string& key, const std::string& value) override { commands_.RunHook(key, value); }
  void ReapplyPlayback() override;
  void RefreshEngineSettings() override;
  void StopOrResume() override;
  bool SmoothingActive() override { return watcher_ && watcher_->SmoothingActive(); }
  bool DecoderConnected() override { return link_.Alive(); }
  bool AvisynthOn() override { return link_.Alive() && link_.GetParam(ffparam::kAvsOn) != 0; }
  int64_t DecoderParam(int id) override { return link_.GetParam(id); }
  void SetDecoderParam(int id, int64_t value) override { link_.SetParam(id, value); }
  bool PlaybackPosition(std::string& file, int64_t& positionSec, int64_t& durationSec) override;
  void ApplyPlayerPriority() override;
  void OpenInEditor(const std::string& path) override { commands_.OpenInEditor(path); }
  // The report of the last processed video, as the watcher wrote it when the video was set up, in the editor.
  std::string PlayingConversion() override;
  bool StereoModeAllowed(int mode) override;
  std::string StereoCycle(uint64_t& window) override;
  void WriteDiagnostics() override {
    const std::string report = state_.folders.Logs() + "debuginfo.txt";
    if (fs_.FileExists(report)) commands_.OpenInEditor(report);
  }
  // TrayProgram
  void ShowAbout() override { windows_.ShowAbout(); }
  void StartUpdateCheck() override {
    if (updates_) updates_->UserSwitchedOn();
  }
  bool Autostart() override { return environment_ && environment_->Autorun(false, false); }
  void SetAutostart(bool on) override {
    if (environment_) environment_->Autorun(on, true);
  }
  void ShowHotKeyWindow() override {
    if (hotKeyWindow_) hotKeyWindow_->Show();
  }
  // TrayPerformance: the menu item shows the window; the hot key also hides it when it is open.
  void TogglePerformance(bool showOnly) override {
    if (!graphs_) return;
    if (!showOnly && graphs_->Handle() && IsWindowVisible(graphs_->Handle()))
      graphs_->Close();
    else
      graphs_->Show();
  }
  // TrayProfiles: the profile windows behind the profile menu.
  void BindProfiles(Win32ProfileWindows& profiles) { profiles_ = &profiles; }
  std::vector<std::string> ProfileNames() override;
  void ShowProfile(const std::string& name) override {
    if (profiles_) profiles_->ShowSetup(name);
  }
  std::string ActiveProfile() override {
    return watcher_ && watcher_->SmoothingActive() && watcher_->Profile() ? watcher_->Profile()->Name() : "";
  }
  bool ProfileWindowShown() override { return profiles_ && profiles_->SetupShown(); }
  void CloseProfileWindow() override {
    if (profiles_) profiles_->CloseSetup();
  }
  void AddProfile() override {
    if (profiles_) profiles_->ShowAdd();
  }
  void DeleteProfile() override {
    if (profiles_) profiles_->ShowDelete();
  }
  void ResetProfiles() override {
    if (reset_) reset_->Show();
  }
  // TrayScripts
  void ExportScript(int mode) override {
    if (encode_) encode_->Request(mode);
  }
  void OpenVideoForExport(int mode) override {
    if (opener_ && watcher_ && watcher_->Watcher()) opener_->Open(mode, *watcher_->Watcher());
  }
  // TrayPictureWindows
  void ShowCropWindow() override {
    if (cropWindow_) cropWindow_->Show();
  }
  // The ports of the tray, all answered here.
  TrayPorts Ports() {
    TrayPorts p;
    p.commands = this;
    p.profiles = this;
    p.performance = this;
    p.scripts = this;
    p.picture = this;
    p.program = this;
    return p;
  }

 private:
  FfdshowLink& link_;
  CommandRunner& commands_;
  MainWindows& windows_;
  FileSystem& fs_;
  const AppState& state_;
  Tray* tray_ = nullptr;
  WatcherHost* watcher_ = nullptr;
  ManagerExit* exit_ = nullptr;
  EnvironmentCheck* environment_ = nullptr;
  Win32UpdateCheck* updates_ = nullptr;
  PerformanceWindow* graphs_ = nullptr;
  ProfileSetWindow* reset_ = nullptr;
  EncodeExport* encode_ = nullptr;
  HotKeyWindow* hotKeyWindow_ = nullptr;
  SettingsFiles* settings_ = nullptr;
  Win32ManualCropWindow* cropWindow_ = nullptr;
  Win32ProfileWindows* profiles_ = nullptr;
  ExportVideoOpener* opener_ = nullptr;
};

}  // namespace zir
