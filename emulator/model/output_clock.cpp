/*
 * Tells how many output frames are due at a player position and measures the delivered rate; Start
 * must come before Due.
 */
#include "emulator/model/output_clock.h"

#include <cmath>

namespace zir::emu {

void OutputClock::Start(int64_t startFrame, double startSec, FrameRate source, FrameRate output) {
  startFrame_ = startFrame;
  startSec_ = startSec;
  source_ = source;
  output_ = output;
  delivered_ = 0;
}

int64_t OutputClock::Due(double sec) const {
  if (!output_.den) return 0;
  const double played = sec - startSec_;
  if (played < 0) return 0;
  // The 1e-9 keeps an exact frame boundary from rounding down. At 24000/1001, 1 s played gives
  // floor(23.976) + 1 = 24 due.
  return static_cast<int64_t>(std::floor(played * output_.num / output_.den + 1e-9)) + 1;
}

bool RateMeter::Delivered(int64_t nowMs) {
  if (!open_) {
    open_ = true;
    startMs_ = nowMs;
    frames_ = 0;
    st_ = sn_ = stt_ = stn_ = 0;
    samples_ = 0;
  } else {
    ++frames_;
  }
  const double t = static_cast<double>(nowMs - startMs_), n = static_cast<double>(frames_);
  st_ += t;
  sn_ += n;
  stt_ += t * t;
  stn_ += t * n;
  ++samples_;
  const int64_t ms = nowMs - startMs_;
  if (ms < windowMs_) return false;
  const double k = static_cast<double>(samples_);
  const double spread = stt_ - st_ * st_ / k;
  // When all samples share one time, the plain count over the window length stands in for the
  // slope.
  const double slope = spread > 0 ? (stn_ - st_ * sn_ / k) / spread : static_cast<double>(frames_) / ms;
  last_ = {frames_, ms, slope * 1000.0};
  // The next window begins with this frame.
  startMs_ = nowMs;
  frames_ = 0;
  st_ = sn_ = stt_ = stn_ = 0;
  // The closing frame opens the next window as the sample (0, 0), which adds nothing to the sums
  // but counts as one sample.
  samples_ = 1;
  return true;
}

}  // namespace zir::emu
