#include "load_adapters.h"

#include "common/decoder_vocabulary.h"

namespace zir {

bool PlaybackForSampler::Playing() {
  const PlaybackWatcher* w = Watcher();
  return w && w->State() == WatchState::Playing && link_.Alive();
}

int64_t PlaybackForSampler::DecoderFrames() { return link_.Alive() ? link_.GetParam(ffparam::kFrameCounter) : -1; }

double PlaybackForSampler::SourceFps() {
  const PlaybackWatcher* w = Watcher();
  return w ? w->Session().media.EffectiveFps() : 0;
}

double PlaybackForSampler::OutputFps() {
  const PlaybackWatcher* w = Watcher();
  if (!w) return 0;
  const MediaInfo& m = w->Session().media;
  return m.den > 0 ? m.EffectiveFps() * m.num / m.den : 0;
}

uint32_t PlaybackForSampler::PlayerProcessId() {
  const CurrentPlayer& p = link_.Players().Current();
  return link_.WindowExists(p.videoWindow) ? p.pid : 0;
}

double PlaybackForSampler::SpeedFactor() {
  // ReClock plays the video at its resulting rate instead of the video's own: frames come that much faster.
  // A factor ReClock cannot have (no rate, zero, negative, absurd) counts as normal speed.
  const PlaybackWatcher* w = Watcher();
  if (!w || !reclock_.Active()) return 1.0;
  const MediaInfo& m = w->Session().media;
  if (!(m.Fres > 0)) return 1.0;
  const double f = reclock_.ResultingRate(m.Fres, m.MonFreqD3D) / m.Fres;
  return f > 0.5 && f < 2.0 ? f : 1.0;
}

std::string PlaybackForSampler::StatusText() {
  const PlaybackWatcher* w = Watcher();
  return w ? w->StatusText() : std::string();
}

void PlaybackForSampler::MediaValues(int32_t& first, int32_t& second) {
  const PlaybackWatcher* w = Watcher();
  first = w ? w->Session().media.num : 1;
  second = w ? w->Session().media.den : 1;
}

void PlaybackForSampler::PausedChanged(bool paused) {
  if (PlaybackWatcher* w = Watcher()) w->SetPaused(paused);
  view_.RefreshTrayText();
}

void PlaybackForSampler::RestartScript(const std::string& message) {
  // A new wrapper makes the player load the interpolation script afresh, and the old one's memory is given
  // back. Smoothing the user stopped stays stopped, and then there is nothing to tell.
  PlaybackWatcher* w = Watcher();
  if (!w || !w->ReloadScript()) return;
  reporter_.AskWarning(message, mb::kOk | mb::kIconExclamation);
}

}  // namespace zir
