/*
 * Keeps the transport as an anchor (clock reading, position and fractional frame count) plus the
 * time elapsed since it while playing. Every query or change first calls Rebase, which folds that
 * elapsed time into the anchor, so a later change takes effect from that moment only. Position
 * advances with real time, and the frame count with real time × rate × delivery share.
 */
#include "emulator/model/playback.h"

#include <algorithm>
#include <cmath>

namespace zir::emu {

Playback::Playback(Clock& clock, double fps, double durationSec, double startSec, bool playing)
    : clock_(clock),
      fps_(fps > 0 ? fps : 25.0),
      duration_(std::max(0.0, durationSec)),
      state_(playing ? PlayState::Playing : PlayState::Paused) {
  anchorMs_ = clock_.MonotonicMs();
  anchorPos_ = std::max(0.0, startSec);
  if (duration_ > 0) anchorPos_ = std::min(anchorPos_, duration_);
  anchorFrame_ = anchorPos_ * fps_;
}

double Playback::Elapsed() const {
  if (state_ != PlayState::Playing) return 0;
  double e = static_cast<double>(clock_.MonotonicMs() - anchorMs_) / 1000.0;
  // Elapsed time is capped at what is left of the video, so the position halts at the end: at
  // anchor 58 s of a 60 s video, 5 s later this gives 2.
  if (duration_ > 0) e = std::min(e, std::max(0.0, duration_ - anchorPos_));
  return std::max(0.0, e);
}

void Playback::Rebase() {
  const double e = Elapsed();
  anchorPos_ += e;
  // Frames use the delivery share but position does not: 2 s at 25 fps with delivery 0.5 add 25
  // frames and 2 s.
  anchorFrame_ += e * fps_ * delivery_;
  anchorMs_ = clock_.MonotonicMs();
  // Reaching the end stops the graph, as a player does when the file runs out.
  if (state_ == PlayState::Playing && duration_ > 0 && anchorPos_ >= duration_) state_ = PlayState::Stopped;
}

PlayState Playback::State() {
  Rebase();
  return state_;
}

double Playback::PositionSec() {
  Rebase();
  return anchorPos_;
}

int64_t Playback::Frame() {
  Rebase();
  // The 1e-9 absorbs rounding, so a product that comes out as 49.9999999999 still reads 50.
  return static_cast<int64_t>(std::floor(anchorFrame_ + 1e-9));
}

void Playback::Pause() {
  Rebase();
  if (state_ == PlayState::Playing) state_ = PlayState::Paused;
}

void Playback::Resume() {
  Rebase();
  if (duration_ > 0 && anchorPos_ >= duration_) return;  // nothing left to play
  state_ = PlayState::Playing;
}

void Playback::Stop() {
  Rebase();
  state_ = PlayState::Stopped;
}

void Playback::Seek(double sec) {
  Rebase();
  sec = std::max(0.0, sec);
  if (duration_ > 0) sec = std::min(sec, duration_);
  anchorPos_ = sec;
  anchorFrame_ = sec * fps_;
  // A seek inside the file revives a graph that ran out.
  if (state_ == PlayState::Stopped && (duration_ <= 0 || sec < duration_)) state_ = PlayState::Paused;
}

void Playback::SetRate(double fps) {
  // Written as !(fps > 0) so that NaN is rejected too.
  if (!(fps > 0)) return;
  // Rebasing first makes the frames already played count at the old rate.
  Rebase();
  fps_ = fps;
}

void Playback::SetDelivery(double share) {
  if (!(share > 0 && share <= 1)) return;
  Rebase();
  delivery_ = share;
}

void Playback::SetDuration(double sec) {
  Rebase();
  duration_ = std::max(0.0, sec);
}

}  // namespace zir::emu
