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
  return static_cast<int64_t>(std::floor(played * output_.num / output_.den + 1e-9)) + 1;
}

bool RateMeter::Delivered(int64_t nowMs) {
  if (!open_) {
    open_ = true;
    startMs_ = nowMs;
    frames_ = 0;
    return false;
  }
  ++frames_;
  const int64_t ms = nowMs - startMs_;
  if (ms < windowMs_) return false;
  last_ = {frames_, ms, static_cast<double>(frames_) * 1000.0 / static_cast<double>(ms)};
  startMs_ = nowMs;
  frames_ = 0;
  return true;
}

}  // namespace zir::emu
