#include "watcher/watch_context.h"

namespace zir {

ActiveFeatures ActiveFeaturesOf(const VideoSession& session, SettingsFiles& settings) {
  const MediaInfo& m = session.media;
  ActiveFeatures f;
  f.autoCrop = session.autoCrop.IsFound();
  f.cropValues = m.CropParams;
  f.deinterlace = session.decoderDeinterlace;
  f.light = m.WithZuvadavovadWidth > m.ResWidth || m.WithZuvadavovadHeight > m.ResHeight;
  f.dropEven = settings.Manager().ReadBool("main", "DropEven", false);
  return f;
}

void WatchStatus::SetTray(int state, const std::string& text) {
  trayState_ = state;
  trayText_ = text;
  ports_.view->TrayState(state, text);
}

std::string WatchStatus::StatusText() const {
  std::string text = trayText_;
  if (trayState_ == tray::kPlaying && !session_.optProfile.empty() && session_.media.den != 0) {
    text += "\r\n" + session_.ConversionText();
    // Lighter work than the profile's, chosen for this machine: the viewer sees why the picture differs.
    if (session_.lightWork) text += "\r\n" + T("Облегчено") + ": " + session_.lightWorkText;
  }
  // The features in force (the crop, de-interlacing, the edge light, every second frame dropped), so that
  // the user sees on screen what was done to the picture. The tray's hint gets only the conversion: its
  // last line stays the rate, which the hint drops first when it runs short of room.
  if (trayState_ == tray::kPlaying) {
    const std::string features = ActiveFeaturesLine(ActiveFeaturesOf(session_, settings_), tr_);
    if (!features.empty()) text += "\r\n" + features;
  }
  return text;
}

void WatchStatus::Refresh(bool waitingSide) {
  using namespace watchtext;
  const WatchMarks& m = marks_;
  if (waitingSide) {
    SetTray(m.suspended ? tray::kStopped : tray::kWaiting,
            T(m.refused ? kFailed : m.suspended ? kSuspended : kWaiting));
    return;
  }
  const bool x64Refused = link_.PlayerIs64Bit() && !cfg_.x64Mode;
  if (m.suspended || m.failed || m.seeking || x64Refused) {
    const char* text = m.suspended ? kSuspended : m.failed || x64Refused ? kFailed : kSeeking;
    SetTray(m.paused ? tray::kStoppedPaused : tray::kStopped, T(text));
  } else if (m.frameUnchanged) {
    SetTray(tray::kPlayerPaused, T(kPlayerPaused));
  } else if (m.paused) {
    SetTray(tray::kPaused, T("Пауза"));
  } else if (!session_.autoCrop.IsMeasuring()) {
    // While the crop detection runs its animation holds the icon (under the same playback text).
    SetTray(tray::kPlaying, T(kPlaying));
  }
}

int WatchStatus::Ask(const std::string& text, unsigned flags, bool error) {
  TimersOff off(timers_);
  return error ? reporter_.AskError(text, flags) : reporter_.AskWarning(text, flags);
}

void WatchStatus::ShowError(const std::string& text) {
  TimersOff off(timers_);
  reporter_.ShowError(text);
}

bool WatchContext::StallTest() {
  const int64_t v = link.GetParam(ffparam::kFrameCounter);
  const bool stalled = v == marks.frameSample;
  marks.frameSample = v;
  marks.frameSampleMs = clock.MonotonicMs();
  return stalled;
}

void WatchContext::WaitAfterSleep(WakeSignal& signal, const char* arrivedLine) {
  if (!marks.resumedFromSleep) return;
  if (zir::WaitAfterSleep(clock, pump, *ports.load, marks.sleeping, cfg.sleepResumeLoopMs, signal))
    log.Line("===== " + T(arrivedLine));
  marks.resumedFromSleep = false;
}

}  // namespace zir
