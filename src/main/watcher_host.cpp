/*
 * Hosts the playback watcher. Commands, decoder events and timer messages go to a PlaybackWatcher
 * that exists only after Prepare, so before then every forward does nothing and the queries answer
 * false. Prepare builds the watcher's configuration from the application state and the system,
 * then makes the profile and then the watcher that takes it by reference. Connect has to come
 * before Prepare so that ports_ holds the real ports when it is handed to the watcher. DecoderOsd
 * reads the host's watcher to draw the current session's picture.
 */
#include "watcher_host.h"

namespace zir {

OsdPicture DecoderOsd::Picture() {
  // Before Prepare there is no session, so only the 8-bit text flag is set on a default picture.
  const PlaybackWatcher* w = watcher_.Watcher();
  if (!w) {
    OsdPicture p;
    p.text8Bit = link_.TextIs8Bit();
    return p;
  }
  // The parameter is read only while the link is alive; a dead link counts as filter off.
  const bool filterOn = link_.Alive() && link_.GetParam(ffparam::kAvsOn) != 0;
  return OsdPictureOf(w->Session(), filterOn, link_.TextIs8Bit());
}

WatcherHost::WatcherHost(const WatcherHostParts& parts) : p_(parts), decoder_(parts.link, parts.players) {}

void WatcherHost::ResetToIdle() {
  if (watcher_) watcher_->ResetToIdle();
}

void WatcherHost::Prepare() {
  WatcherConfig cfg;
  cfg.folders = p_.state.folders;
  cfg.global = p_.state.settings;
  cfg.x64Mode = p_.state.x64Mode;
  cfg.multiPlayersSupport = p_.state.settings.multiPlayersSupport;
  cfg.monNum = p_.state.settings.monNum;
  cfg.exWaitMs = p_.state.settings.exWaitMs;
  cfg.oemCodePage = GetOEMCP();
  SYSTEM_INFO si{};
  GetSystemInfo(&si);
  cfg.logicalProcessors = static_cast<int>(si.dwNumberOfProcessors);
  EnsurePrepareScript(p_.fs, cfg.folders);
  profile_ = std::make_unique<CurrentProfile>(p_.fs, cfg.folders.Profiles());
  watcher_ = std::make_unique<PlaybackWatcher>(decoder_, p_.timer1, p_.timer2, p_.timer3, p_.pump, p_.fs, p_.clock,
                                               p_.log, p_.reporter, p_.settings, p_.tr, *profile_, cfg, ports_);
  watcher_->ResetToIdle();
}

void WatcherHost::BeginWaiting() {
  p_.timer1.SetEnabled(true);
  if (watcher_) watcher_->ForgetFrameSample();
}

void WatcherHost::ReturnToWaiting() {
  if (watcher_) watcher_->ReturnToWaiting();
}

// Only the Playing state counts; any other state, or no watcher yet, gives false.
bool WatcherHost::SmoothingActive() { return watcher_ && watcher_->State() == WatchState::Playing; }

void WatcherHost::EnterStopped() {
  if (watcher_) watcher_->EnterStopped();
}

void WatcherHost::DecoderGone() {
  if (watcher_) watcher_->DecoderGone();
}

void WatcherHost::RefusedPlayerGone() {
  if (watcher_) watcher_->RefusedPlayerGone();
}

void WatcherHost::PlayerFound() {
  if (watcher_) watcher_->PlayerFound();
}

void WatcherHost::PlayerAccepted(const std::string& playerFolder) {
  if (watcher_) watcher_->PlayerAccepted(playerFolder);
}

void WatcherHost::ReClockInPlayer() {
  if (watcher_) watcher_->ReClockInPlayer();
}

bool WatcherHost::OnMessage(UINT msg, WPARAM w, LPARAM, LRESULT& result) {
  // Every WM_TIMER is claimed, even before the watcher exists, with wParam passed on as the timer
  // id; other messages return false so other handlers can take them.
  if (msg != WM_TIMER) return false;
  if (watcher_) watcher_->OnTimer(static_cast<int>(w));
  result = 0;
  return true;
}

void WatcherHost::SetUpAgain() {
  if (watcher_) watcher_->SetUpAgain();
}

void WatcherHost::SetClosing() {
  if (watcher_) watcher_->SetClosing();
}

}  // namespace zir
