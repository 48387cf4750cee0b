#include "tray_adapters.h"

#include <algorithm>

#include "app/settings_catalogue.h"
#include "common/text.h"
#include "media/stereo_rules.h"
#include "profiles/engine_settings.h"

namespace zir {

void TrayAdapter::ReapplyPlayback() {
  // The playing video is set up again on Timer1's next tick with the new settings.
  PlaybackWatcher* w = watcher_ ? watcher_->Watcher() : nullptr;
  if (w && link_.Alive() && !w->Suspended()) w->StopWatching();
}

void TrayAdapter::StopOrResume() {
  PlaybackWatcher* w = watcher_ ? watcher_->Watcher() : nullptr;
  if (!w) return;
  w->SetSuspended(!w->Suspended());
  if (tray_) tray_->SuspendChecked(w->Suspended());
}

std::string TrayAdapter::PlayingConversion() {
  PlaybackWatcher* w = watcher_ ? watcher_->Watcher() : nullptr;
  if (!w) return "";
  const VideoSession& s = w->Session();
  if (s.optProfile.empty() || s.media.den == 0) return "";
  return s.ConversionText();
}

bool TrayAdapter::StereoModeAllowed(int mode) {
  PlaybackWatcher* w = watcher_ ? watcher_->Watcher() : nullptr;
  if (!w) return true;
  const MediaInfo& m = w->Session().media;
  return zir::StereoModeAllowed(mode, m.Xish, m.Yish, link_.Alive() && m.Yish > 0);
}

std::string TrayAdapter::StereoCycle(uint64_t& window) {
  PlaybackWatcher* w = watcher_ ? watcher_->Watcher() : nullptr;
  window = static_cast<uint64_t>(link_.CurrentWindow());
  if (!w || !link_.Alive() || !settings_) return "";
  const MediaInfo& m = w->Session().media;
  const int mode = static_cast<int>(settings_->Settings().ReadInt("main", "StereoMode", 0));
  return StereoHotKeyCycle(m.Xish, m.Yish, mode);
}

bool TrayAdapter::PlaybackPosition(std::string& file, int64_t& positionSec, int64_t& durationSec) {
  if (!link_.Alive()) return false;
  file = link_.GetSourceFileName();
  const size_t slash = file.find_last_of("\\/");
  if (slash != std::string::npos) file = file.substr(slash + 1);
  positionSec = link_.Position();
  durationSec = link_.GetParam(ffparam::kDuration);
  return true;
}

std::vector<std::string> TrayAdapter::ProfileNames() {
  std::vector<std::string> names = fs_.ListFiles(state_.folders.Profiles());
  std::sort(names.begin(), names.end());
  return names;
}

void TrayAdapter::RefreshEngineSettings() {
  // The engine's settings changed in the menu: the decoder's AviSynth filter takes them at once, without
  // setting the video up again.
  if (!settings_ || !link_.Alive()) return;
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  for (const RemoteParam& p : EngineRefreshParams(ReadEngineSettings(*settings_), static_cast<int>(si.dwNumberOfProcessors)))
    link_.SetParam(p.id, p.value);
}

void TrayAdapter::ApplyPlayerPriority() {
  if (settings_) link_.SetPriorityPlayer(static_cast<int>(ReadInt(*settings_, setting::PriorityPlayer)));
}

}  // namespace zir
