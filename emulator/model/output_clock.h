// The output side of the emulated decoder's filter chain: which output frames are due by a moment of the
// player's clock, what the decoder's frame counter shows for the frames really delivered, and the output
// rate measured over windows of wall time.
#pragma once
#include <cstdint>

#include "emulator/model/synthetic_video.h"

namespace zir::emu {

class OutputClock {
 public:
  // A new chain: `startFrame` is the decoder's frame its first source frame stands for, `startSec` the
  // player's position at that moment.
  void Start(int64_t startFrame, double startSec, FrameRate source, FrameRate output);

  // How many output frames are due by the player's position `sec` (the first one at once).
  int64_t Due(double sec) const;
  // The next output frame to deliver, and how many were delivered so far.
  int64_t Next() const { return delivered_; }
  void Delivered() { ++delivered_; }
  // The decoder's frame counter: the source frame the delivered output has reached. A chain that keeps up
  // moves it with the player's clock; a slow one holds it back, as a slow decoder holds back the video.
  int64_t FrameCounter() const { return startFrame_ + SourceFramesFor(delivered_, source_, output_); }
  FrameRate Source() const { return source_; }
  FrameRate Output() const { return output_; }

 private:
  int64_t startFrame_ = 0;
  double startSec_ = 0;
  FrameRate source_, output_;
  int64_t delivered_ = 0;
};

// Frames delivered per second of wall time, over windows of at least `windowMs` from the first frame of a
// window to the frame that ends it. Frames leave on the window's frame tick, several at a time or late by up
// to a tick, so the rate is the slope of the frames' count over their delivery times (least squares), which
// that jitter does not bias; `frames` and `ms` are the window's plain count and length.
class RateMeter {
 public:
  struct Window {
    int64_t frames = 0;
    int64_t ms = 0;
    double fps = 0;
  };
  explicit RateMeter(int64_t windowMs) : windowMs_(windowMs) {}
  // Forget the open window (a pause, a seek, a new chain).
  void Reset() { open_ = false; }
  // A frame was delivered at `nowMs`; true when it closed a window (then Last() holds it).
  bool Delivered(int64_t nowMs);
  const Window& Last() const { return last_; }

 private:
  int64_t windowMs_;
  bool open_ = false;
  int64_t startMs_ = 0;
  int64_t frames_ = 0;
  double st_ = 0, sn_ = 0, stt_ = 0, stn_ = 0;  // sums over (ms since the window's start, frame index)
  int64_t samples_ = 0;
  Window last_;
};

}  // namespace zir::emu
