/*
 * The tray's commands that need more than one call: each looks up the watcher's current
 * PlaybackWatcher or checks the player link, gives a neutral answer when that is missing, and
 * otherwise reads or sets the session, the decoder's parameters, the settings or the file system.
 */
#include "tray_adapters.h"

#include <algorithm>

#include "app/settings_catalogue.h"
#include "common/text.h"
#include "media/stereo_rules.h"
#include "profiles/engine_settings.h"

namespace zir {

void TrayPlayback::StopOrResume() {
  PlaybackWatcher* w = p_.watcher.Watcher();
  if (!w) return;
  // The check mark reads the watcher's state back after the toggle instead of taking the requested
  // value.
  w->SetSuspended(!w->Suspended());
  p_.view.SuspendChecked(w->Suspended());
}

std::string TrayPlayback::PlayingConversion() {
  PlaybackWatcher* w = p_.watcher.Watcher();
  if (!w) return "";
  const VideoSession& s = w->Session();
  // No conversion text without an optimized profile, or while the media's den is zero.
  if (s.optProfile.empty() || s.media.den == 0) return "";
  return s.ConversionText();
}

bool TrayPlayback::StereoModeAllowed(int mode) {
  PlaybackWatcher* w = p_.watcher.Watcher();
  // With no watcher every stereo mode is allowed.
  if (!w) return true;
  const MediaInfo& m = w->Session().media;
  return zir::StereoModeAllowed(mode, m.Xish, m.Yish, p_.link.Alive() && m.Yish > 0);
}

std::string TrayPlayback::StereoCycle(uint64_t& window) {
  PlaybackWatcher* w = p_.watcher.Watcher();
  // The window is set before the checks, so the caller gets the decoder's window even when the
  // cycle comes back empty.
  window = static_cast<uint64_t>(p_.link.CurrentWindow());
  if (!w || !p_.link.Alive()) return "";
  const MediaInfo& m = w->Session().media;
  const int mode = static_cast<int>(p_.settings.Settings().ReadInt("main", "StereoMode", 0));
  return StereoHotKeyCycle(m.Xish, m.Yish, mode);
}

bool TrayPlayback::PlaybackPosition(std::string& file, int64_t& positionSec, int64_t& durationSec) {
  if (!p_.link.Alive()) return false;
  file = p_.link.GetSourceFileName();
  // Both separators are accepted: "D:\v/a.mkv" becomes "a.mkv".
  const size_t slash = file.find_last_of("\\/");
  if (slash != std::string::npos) file = file.substr(slash + 1);
  positionSec = p_.link.Position();
  durationSec = p_.link.GetParam(ffparam::kDuration);
  return true;
}

void TrayPlayback::RefreshEngineSettings() {
  // The engine's settings changed in the menu: the decoder's AviSynth filter takes them at once, without
  // setting the video up again.
  if (!p_.link.Alive()) return;
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  // The processor count goes into the refresh parameters.
  for (const RemoteParam& r : EngineRefreshParams(ReadEngineSettings(p_.settings), static_cast<int>(si.dwNumberOfProcessors)))
    p_.link.SetParam(r.id, r.value);
}

void TrayPlayback::ApplyPlayerPriority() {
  p_.link.SetPriorityPlayer(static_cast<int>(ReadInt(p_.settings, setting::PriorityPlayer)));
}

void TrayPlayback::WriteDiagnostics() {
  const std::string report = p_.state.folders.Logs() + "debuginfo.txt";
  // Without the report nothing opens and the user is not told.
  if (p_.fs.FileExists(report)) p_.commands.OpenInEditor(report);
}

std::vector<std::string> TrayProfileWindows::ProfileNames() {
  std::vector<std::string> names = fs_.ListFiles(state_.folders.Profiles());
  // Sorted so the menu lists profiles by name, whatever order the folder listing gives.
  std::sort(names.begin(), names.end());
  return names;
}

std::string TrayProfileWindows::ActiveProfile() {
  const CurrentProfile* profile = watcher_.Profile();
  // Empty while the smoothing is off, even when a profile is known.
  return watcher_.SmoothingActive() && profile ? profile->Name() : "";
}

}  // namespace zir
