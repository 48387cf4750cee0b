// The emulated decoder's own video: a textured object moving over a textured background, with motion
// known at every moment, so that a frame an interpolation engine builds between two decoded frames can be
// compared with the true picture of that moment.
//
// Frames are planar 4:2:0 (the layout ffdshow hands to AviSynth as YV12). Textures are defined at every
// point, not only at whole pixels, and the object's edges are drawn with their pixel coverage, so the
// picture at a fractional time (the object between two pixel positions) is exact as well.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zir::emu {

struct PlaneView {
  uint8_t* data = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
};

struct ConstPlane {
  const uint8_t* data = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
};

// A frame rate as AviSynth keeps it.
struct FrameRate {
  uint32_t num = 25;
  uint32_t den = 1;
  double Fps() const { return den ? static_cast<double>(num) / den : 0; }
};
// The rate a decoder announces for a rate given in decimals: the NTSC family (23.976, 29.97, 59.94...) as
// n × 1000 / 1001, others in thousandths, in lowest terms.
FrameRate RateOf(double fps);
// How many source frames `outFrames` output frames cover (whole frames, rounded down).
int64_t SourceFramesFor(int64_t outFrames, FrameRate source, FrameRate output);

class SyntheticVideo {
 public:
  // Sizes are taken down to even numbers (4:2:0), at least 16 × 16.
  SyntheticVideo(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int ObjectSize() const { return size_; }
  // The object's top-left corner at time t, in source frames (fractions lie between two frames).
  double ObjectX(double t) const;
  double ObjectY(double t) const;

  // Draws the picture at time t. The planes must be at least the frame size (luma) and half of it (chroma).
  void Render(double t, PlaneView y, PlaneView u, PlaneView v) const;
  uint8_t BackgroundLuma(int x, int y) const { return bgY_[static_cast<std::size_t>(y) * width_ + x]; }

  // Luma of the object lies at or above this level, the background's below it.
  static constexpr int kObjectLevel = 118;

 private:
  double Coverage(double x0, double x1, double y0, double y1, double ox, double oy) const;

  int width_;
  int height_;
  int size_;
  double speedX_, speedY_;
  std::vector<uint8_t> bgY_, bgU_, bgV_;
};

// How far a frame is from the true picture at time t.
struct FrameError {
  double mae = 0;            // mean absolute luma difference over the frame, in levels
  double motionMae = 0;      // the same over the area the object sweeps between the two decoded neighbours
  bool found = false;        // the object is on the frame
  double positionError = 0;  // pixels between the centre of what shows as the object and where it is
  double area = 0;           // the object's visible area over its true area (a blend of two copies: far from 1)
};
FrameError MeasureFrame(const SyntheticVideo& video, double t, ConstPlane luma);

}  // namespace zir::emu
