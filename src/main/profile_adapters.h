// What the profile windows ask of the manager: the playing video's profile, the performance window, the
// engine's pipe and the re-set-up of the playback, answered by the watcher, the tray and the link.
#pragma once
#include <string>
#include <vector>

#include "performance/win32/performance_window.h"
#include "playerlink/engine_pipe.h"
#include "playerlink/ffdshow_link.h"
#include "profiles/engine_settings.h"
#include "profiles/win32/profile_dialogs.h"
#include "ui/tray_commands.h"
#include "watcher_host.h"

namespace zir {

class ProfileWindowsAdapter : public ProfileWindowsHost {
 public:
  ProfileWindowsAdapter(WatcherHost& watcher, TrayScripts& scripts, PerformanceWindow& graphs, EnginePipe& engine,
                        FfdshowLink& link, SettingsFiles& settings)
      : watcher_(watcher), scripts_(scripts), graphs_(graphs), engine_(engine), link_(link), settings_(settings) {}

  std::string ActiveProfile() override {
    if (!watcher_.SmoothingActive() || !watcher_.Profile()) return {};
    return watcher_.Profile()->Name();
  }
  void ReapplyPlayback() override { watcher_.SetUpAgain(); }
  void TogglePerformance() override {
    if (graphs_.Handle() && IsWindowVisible(graphs_.Handle())) graphs_.Close();
    else graphs_.Show();
  }
  HWND PerformanceHandle() override { return graphs_.Handle(); }
  void ShowLastScript() override { scripts_.ShowLastScript(); }
  bool Smoothing() override { return watcher_.SmoothingActive(); }
  bool EngineConnected() override { return engine_.Connected(); }
  void EngineSend(uint8_t command, const std::vector<int32_t>& args) override { engine_.Send(command, args); }
  void EditorRefreshed() override {
    const PlaybackWatcher* w = watcher_.Watcher();
    // Not while the smoothing is off for a seek: its own timer switches it on again.
    if (!w || !watcher_.SmoothingActive() || w->Seeking() || !link_.Alive()) return;
    for (const RemoteParam& p : EditorRefreshParams(ReadEngineSettings(settings_))) link_.SetParam(p.id, p.value);
  }

 private:
  WatcherHost& watcher_;
  TrayScripts& scripts_;
  PerformanceWindow& graphs_;
  EnginePipe& engine_;
  FfdshowLink& link_;
  SettingsFiles& settings_;
};

}  // namespace zir
