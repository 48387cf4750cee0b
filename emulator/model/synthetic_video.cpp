/*
 * Renders the synthetic clip and measures decoded frames against it. The constructor bakes a
 * textured background once. Render copies that background and redraws only the moving object's
 * square, weighting each edge pixel by how much of it the object covers, so any fractional time
 * gives a definite picture. MeasureFrame renders the truth at t again and compares luma over the
 * whole frame and over the swept area, and by the centroid and size of the bright blob. RateOf and
 * SourceFramesFor do the rational frame-rate arithmetic.
 */
#include "emulator/model/synthetic_video.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace zir::emu {

namespace {

uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
  // Mixes the lattice point and seed into 32 bits deterministically, so every render samples the
  // same texture at the same point.
  uint32_t h = seed ^ (static_cast<uint32_t>(x) * 0x27D4EB2Du) ^ (static_cast<uint32_t>(y) * 0x165667B1u);
  h ^= h >> 15;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

// Value noise in 0..1 at a point: random values on a lattice of `cell` pixels, joined bilinearly, so the
// texture is defined between pixels too.
// floor() of a lattice coordinate without the library call: the noise is sampled for every pixel the object
// covers in every source frame. Coordinates stay far inside the int range (frames are at most 65535 wide).
double Floor(double g) {
  // The cast truncates toward zero, which for a negative fraction lands one too high: -2.3 gives
  // -2, which is above -2.3, so the result is -3.
  const double t = static_cast<double>(static_cast<int32_t>(g));
  return t > g ? t - 1 : t;
}

double Noise(double x, double y, double cell, uint32_t seed) {
  const double gx = x / cell, gy = y / cell;
  const double fx = Floor(gx), fy = Floor(gy);
  const auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
  // ax and ay in [0, 1) are the position inside the cell and serve as the bilinear weights.
  const double ax = gx - fx, ay = gy - fy;
  // The low 16 bits of the hash, scaled to 0..1.
  auto at = [&](int32_t dx, int32_t dy) { return (Hash(ix + dx, iy + dy, seed) & 0xFFFF) / 65535.0; };
  const double top = at(0, 0) * (1 - ax) + at(1, 0) * ax;
  const double bottom = at(0, 1) * (1 - ax) + at(1, 1) * ax;
  return top * (1 - ay) + bottom * ay;
}

// Two octaves: blocks a motion search can hold on to, and fine grain.
double Texture(double x, double y, uint32_t seed) {
  // The weights sum to 1, so the result stays in 0..1 and luma stays within each range's
  // low..low+span.
  return 0.65 * Noise(x, y, 7.0, seed) + 0.35 * Noise(x, y, 2.5, seed + 1);
}

// Rounds half away from zero, as lround does, without the library call (it is made for every pixel the
// object covers, in every source frame).
uint8_t Clamp8(double v) { return v <= 0 ? 0 : v >= 255 ? 255 : static_cast<uint8_t>(v + 0.5); }

// A triangle wave between 0 and `range`: back and forth at a constant speed.
double Bounce(double s, double range) {
  if (range <= 0) return 0;
  // With range 10 and s = 13, m = 13 is past the range, so the result is 20 - 13 = 7. Callers
  // clamp t to non-negative, so m is never negative.
  const double m = std::fmod(s, 2 * range);
  return m <= range ? m : 2 * range - m;
}

// Length of the intersection of [a0, a1] and [b0, b1]; 0 when they are disjoint.
double Overlap(double a0, double a1, double b0, double b1) { return std::max(0.0, std::min(a1, b1) - std::max(a0, b0)); }

constexpr uint32_t kBackgroundSeed = 0x5EED0001u, kObjectSeed = 0x0B1EC700u;
// The background tops out at 106 and the object starts at 130, on either side of
// SyntheticVideo::kObjectLevel (118), which FindObject relies on. Blended edge pixels can fall on
// either side.
constexpr double kBackgroundLow = 16, kBackgroundSpan = 90;  // luma 16..106
constexpr double kObjectLow = 130, kObjectSpan = 105;        // luma 130..235
constexpr double kObjectU = 96, kObjectV = 186;              // a reddish object over a bluish-grey ground
// Keeps the object this many pixels away from every frame edge.
constexpr int kMargin = 4;

double ObjectLuma(double x, double y) { return kObjectLow + kObjectSpan * Texture(x, y, kObjectSeed); }

}  // namespace

FrameRate RateOf(double fps) {
  FrameRate r;
  // Non-positive, NaN and over-large rates keep the 25/1 default. The upper bound keeps fps × 1000
  // within uint32.
  if (!(fps > 0) || fps > 100000) return r;
  const double ntsc = fps * 1.001;
  // For 29.97, × 1.001 gives 29.99997, within 0.0015 of 30, while 29.97 itself is far from an
  // integer, so the result is 30000/1001. 25 × 1.001 = 25.025 is no integer, so 25 gives
  // 25000/1000, which reduces to 25/1.
  if (std::fabs(ntsc - std::round(ntsc)) < 0.0015 && std::fabs(fps - std::round(fps)) > 0.0015) {
    r.num = static_cast<uint32_t>(std::lround(ntsc)) * 1000;
    r.den = 1001;
  } else {
    r.num = static_cast<uint32_t>(std::lround(fps * 1000));
    r.den = 1000;
  }
  const uint32_t g = std::gcd(r.num, r.den);
  r.num /= g;
  r.den /= g;
  return r;
}

int64_t SourceFramesFor(int64_t outFrames, FrameRate source, FrameRate output) {
  if (outFrames <= 0 || !source.den || !output.num) return 0;
  // out / (on/od) * (sn/sd) in integers; whole multiples of the output rate keep the products small.
  const int64_t d = static_cast<int64_t>(source.den) * output.num;
  const int64_t perOut = static_cast<int64_t>(source.num) * output.den;
  // out = q·d + r, so q·perOut + r·perOut/d needs only r < d in the second product. With source
  // 25/1 and output 50/1: d = 50 and perOut = 25, so 101 outputs give 2·25 + 25·1/50 = 50 source
  // frames.
  return outFrames / d * perOut + outFrames % d * perOut / d;
}

SyntheticVideo::SyntheticVideo(int width, int height)
    : width_(std::max(16, width & ~1)), height_(std::max(16, height & ~1)) {
  // The object is a third of the shorter side, even, and at least 8 pixels: 720 × 576 gives 192.
  size_ = std::max(8, (std::min(width_, height_) / 3) & ~1);
  // Speeds are in pixels per source frame: 720 wide moves 11.25 across and 5.625 down.
  speedX_ = std::max(2.0, width_ / 64.0);
  speedY_ = speedX_ / 2;
  // The luma texture is sampled at pixel centres (x + 0.5), the same points ObjectLuma uses for
  // the object.
  bgY_.resize(static_cast<size_t>(width_) * height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      bgY_[static_cast<size_t>(y) * width_ + x] =
          Clamp8(kBackgroundLow + kBackgroundSpan * Texture(x + 0.5, y + 0.5, kBackgroundSeed));
  const int cw = width_ / 2, ch = height_ / 2;
  bgU_.resize(static_cast<size_t>(cw) * ch);
  bgV_.resize(bgU_.size());
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x) {
      // Chroma sample x covers luma columns 2x and 2x + 1, so its centre is 2x + 1 in luma
      // coordinates. The coarse 24-pixel cell gives a slow tint.
      const double n = Noise(2 * x + 1.0, 2 * y + 1.0, 24.0, kBackgroundSeed + 7);
      // U rises while V falls with the same noise, giving U 136..154 and V 110..120.
      bgU_[static_cast<size_t>(y) * cw + x] = Clamp8(136 + 18 * n);
      bgV_[static_cast<size_t>(y) * cw + x] = Clamp8(120 - 10 * n);
    }
}

double SyntheticVideo::ObjectX(double t) const {
  // t is in source frames. The left edge runs between kMargin and width - size - kMargin.
  return kMargin + Bounce(std::max(0.0, t) * speedX_, width_ - size_ - 2.0 * kMargin);
}

double SyntheticVideo::ObjectY(double t) const {
  return kMargin + Bounce(std::max(0.0, t) * speedY_, height_ - size_ - 2.0 * kMargin);
}

double SyntheticVideo::Coverage(double x0, double x1, double y0, double y1, double ox, double oy) const {
  // Fraction of the pixel rectangle covered by the object square; callers pass 1 × 1 luma or 2 × 2
  // chroma cells.
  return Overlap(x0, x1, ox, ox + size_) * Overlap(y0, y1, oy, oy + size_) / ((x1 - x0) * (y1 - y0));
}

void SyntheticVideo::Render(double t, PlaneView y, PlaneView u, PlaneView v) const {
  const double ox = ObjectX(t), oy = ObjectY(t);
  for (int row = 0; row < height_; ++row)
    std::copy_n(&bgY_[static_cast<size_t>(row) * width_], width_, y.data + static_cast<ptrdiff_t>(row) * y.pitch);
  const int cw = width_ / 2, ch = height_ / 2;
  for (int row = 0; row < ch; ++row) {
    std::copy_n(&bgU_[static_cast<size_t>(row) * cw], cw, u.data + static_cast<ptrdiff_t>(row) * u.pitch);
    std::copy_n(&bgV_[static_cast<size_t>(row) * cw], cw, v.data + static_cast<ptrdiff_t>(row) * v.pitch);
  }
  // Only the pixels the object touches change; its texture moves with it (sampled in its own coordinates).
  const int x0 = std::max(0, static_cast<int>(std::floor(ox))), x1 = std::min(width_, static_cast<int>(std::ceil(ox + size_)));
  const int y0 = std::max(0, static_cast<int>(std::floor(oy))), y1 = std::min(height_, static_cast<int>(std::ceil(oy + size_)));
  for (int py = y0; py < y1; ++py) {
    uint8_t* line = y.data + static_cast<ptrdiff_t>(py) * y.pitch;
    for (int px = x0; px < x1; ++px) {
      const double c = Coverage(px, px + 1, py, py + 1, ox, oy);
      // The texture is sampled relative to the object's corner so it moves with the object instead
      // of sliding under it.
      const double obj = ObjectLuma(px + 0.5 - ox, py + 0.5 - oy);
      // The coverage weight blends object and background: c = 0.25 keeps three quarters of the
      // background level.
      line[px] = Clamp8(c * obj + (1 - c) * bgY_[static_cast<size_t>(py) * width_ + px]);
    }
  }
  // Halving y0 rounds down and (y1 + 1) / 2 rounds up, so an odd y1 still reaches the chroma row
  // that its last luma row shares.
  for (int cy = y0 / 2; cy < std::min(ch, (y1 + 1) / 2); ++cy)
    for (int cx = x0 / 2; cx < std::min(cw, (x1 + 1) / 2); ++cx) {
      // Chroma colour is flat, so only the 2 × 2 block's coverage matters.
      const double c = Coverage(2 * cx, 2 * cx + 2, 2 * cy, 2 * cy + 2, ox, oy);
      uint8_t& pu = u.data[static_cast<ptrdiff_t>(cy) * u.pitch + cx];
      uint8_t& pv = v.data[static_cast<ptrdiff_t>(cy) * v.pitch + cx];
      pu = Clamp8(c * kObjectU + (1 - c) * bgU_[static_cast<size_t>(cy) * cw + cx]);
      pv = Clamp8(c * kObjectV + (1 - c) * bgV_[static_cast<size_t>(cy) * cw + cx]);
    }
}

namespace {
struct Blob {
  // Pixel count and the sums of x and y, from which the centroid follows.
  double count = 0, sx = 0, sy = 0;
};
Blob FindObject(ConstPlane luma, int width, int height) {
  Blob b;
  for (int y = 0; y < height; ++y) {
    const uint8_t* line = luma.data + static_cast<ptrdiff_t>(y) * luma.pitch;
    for (int x = 0; x < width; ++x)
      if (line[x] >= SyntheticVideo::kObjectLevel) {
        b.count += 1;
        b.sx += x;
        b.sy += y;
      }
  }
  return b;
}
}  // namespace

FrameError MeasureFrame(const SyntheticVideo& video, double t, ConstPlane luma) {
  FrameError e;
  // Only the overlap of the video size and the given plane is compared.
  const int w = std::min(video.Width(), luma.width), h = std::min(video.Height(), luma.height);
  // With nothing to compare, every field keeps its zero and found stays false.
  if (w <= 0 || h <= 0 || !luma.data) return e;
  // The truth uses tight planes (pitch = width); since both sizes are even, each chroma plane is
  // exactly a quarter.
  std::vector<uint8_t> ty(static_cast<size_t>(video.Width()) * video.Height());
  std::vector<uint8_t> tu(ty.size() / 4), tv(ty.size() / 4);
  video.Render(t, {ty.data(), video.Width(), video.Width(), video.Height()},
               {tu.data(), video.Width() / 2, video.Width() / 2, video.Height() / 2},
               {tv.data(), video.Width() / 2, video.Width() / 2, video.Height() / 2});
  const ConstPlane truth{ty.data(), video.Width(), video.Width(), video.Height()};
  double sum = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      sum += std::abs(static_cast<int>(luma.data[static_cast<ptrdiff_t>(y) * luma.pitch + x]) -
                      static_cast<int>(ty[static_cast<size_t>(y) * video.Width() + x]));
  e.mae = sum / (static_cast<double>(w) * h);
  // Where the motion is: the object's places at the decoded frames around t, with a margin.
  const double lo = std::floor(t), hi = std::ceil(t);
  const int s = video.ObjectSize();
  // The corners are truncated to int, so the box is widened by 2 before and by s + 3 after to take
  // in the partly covered edge pixels.
  const int x0 = std::max(0, static_cast<int>(std::min(video.ObjectX(lo), video.ObjectX(hi))) - 2);
  const int y0 = std::max(0, static_cast<int>(std::min(video.ObjectY(lo), video.ObjectY(hi))) - 2);
  const int x1 = std::min(w, static_cast<int>(std::max(video.ObjectX(lo), video.ObjectX(hi))) + s + 3);
  const int y1 = std::min(h, static_cast<int>(std::max(video.ObjectY(lo), video.ObjectY(hi))) + s + 3);
  double region = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      region += std::abs(static_cast<int>(luma.data[static_cast<ptrdiff_t>(y) * luma.pitch + x]) -
                         static_cast<int>(ty[static_cast<size_t>(y) * video.Width() + x]));
  // An empty or clipped-away region leaves motionMae at 0.
  if (x1 > x0 && y1 > y0) e.motionMae = region / (static_cast<double>(x1 - x0) * (y1 - y0));
  // Both blobs are counted in the same w × h window, so their ratio compares like with like.
  const Blob shown = FindObject(luma, w, h), real = FindObject(truth, w, h);
  if (shown.count > 0 && real.count > 0) {
    e.found = true;
    e.positionError = std::hypot(shown.sx / shown.count - real.sx / real.count, shown.sy / shown.count - real.sy / real.count);
    e.area = shown.count / real.count;
  }
  return e;
}

}  // namespace zir::emu
