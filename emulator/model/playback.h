// The emulated player's transport: position, state and the decoder's frame counter over a clock.
#pragma once
#include <cstdint>

#include "platform/clock.h"

namespace zir::emu {

// DirectShow's filter-graph states, as the remote "state" request reports them.
enum class PlayState { Stopped = 0, Paused = 1, Playing = 2 };

// The frame counter is what the decoder has delivered since the graph was built: it advances with real
// time at the current rate while playing, holds while paused, and jumps to position × rate on a seek.
// A rate change keeps the count where it is and only changes its speed from then on. The video stops
// at its end (duration 0: no end).
class Playback {
 public:
  Playback(Clock& clock, double fps, double durationSec, double startSec, bool playing);

  PlayState State();
  double PositionSec();
  int64_t Frame();
  double Rate() const { return fps_; }
  double DurationSec() const { return duration_; }

  void Pause();
  void Resume();
  void Stop();
  void Seek(double sec);
  void SetRate(double fps);
  void SetDuration(double sec);
  // A machine that cannot keep up: the decoder delivers only this share of the frames (1.0 all) while
  // the rate it reports stays the video's.
  void SetDelivery(double share);

 private:
  // Moves the anchors to now, so that later changes apply from this moment on.
  void Rebase();
  double Elapsed() const;  // seconds since the anchor while playing, 0 otherwise

  Clock& clock_;
  double fps_;
  double duration_;
  PlayState state_;
  int64_t anchorMs_ = 0;
  double anchorPos_ = 0;    // seconds
  double anchorFrame_ = 0;  // frames, fractional
  double delivery_ = 1.0;
};

}  // namespace zir::emu
