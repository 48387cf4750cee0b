#include "tests/engine/synthetic_scene.h"

#include <algorithm>
#include <cstring>

#include "tests/engine/avs_runner.h"

namespace zir::enginetest {

namespace {

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

// Value noise of cell `cell` pixels, smoothly interpolated: texture the motion search can lock on to,
// without the repeats of a regular pattern that would give it false matches.
int Noise(int x, int y, int cell, uint32_t seed) {
  const int cx = x / cell, cy = y / cell;
  const int fx = x % cell, fy = y % cell;
  auto at = [&](int i, int j) { return static_cast<int>(Hash(cx + i, cy + j, seed) & 255); };
  const int top = at(0, 0) * (cell - fx) + at(1, 0) * fx;
  const int bottom = at(0, 1) * (cell - fx) + at(1, 1) * fx;
  return (top * (cell - fy) + bottom * fy) / (cell * cell);
}

}  // namespace

Point ObjectCentreAt(const SceneSpec& s, double t) {
  return {s.x0 + s.objectW / 2.0 + s.vx * t, s.y0 + s.objectH / 2.0 + s.vy * t};
}

Scene::Scene(const SceneSpec& shape) : spec_(shape) {
  const int w = shape.width, h = shape.height;
  backY_.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      backY_[static_cast<size_t>(y) * w + x] =
          static_cast<uint8_t>(40 + (Noise(x, y, 6, 1) * 3 + Noise(x, y, 23, 2)) * 150 / (4 * 255));
  // The background's chroma moves a little around grey, far from the object's.
  backU_.resize(static_cast<size_t>(w / 2) * (h / 2));
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x)
      backU_[static_cast<size_t>(y) * (w / 2) + x] = static_cast<uint8_t>(kGrey - 8 + Noise(x, y, 9, 3) * 16 / 255);
  // The object: a coarse checker under fine noise, in contrast with the background.
  objectY_.resize(static_cast<size_t>(shape.objectW) * shape.objectH);
  for (int y = 0; y < shape.objectH; ++y)
    for (int x = 0; x < shape.objectW; ++x) {
      const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
      objectY_[static_cast<size_t>(y) * shape.objectW + x] =
          static_cast<uint8_t>((dark ? 30 : 190) + Noise(x, y, 3, 4) * 40 / 255);
    }
}

void Scene::Paint(int n, uint8_t* y, int pitchY, uint8_t* u, int pitchU, uint8_t* v, int pitchV) const {
  const SceneSpec& s = spec_;
  n = std::clamp(n, 0, std::max(0, s.frames - 1));
  for (int row = 0; row < s.height; ++row) std::memcpy(y + static_cast<size_t>(row) * pitchY, &backY_[static_cast<size_t>(row) * s.width], s.width);
  for (int row = 0; row < s.height / 2; ++row) {
    std::memcpy(u + static_cast<size_t>(row) * pitchU, &backU_[static_cast<size_t>(row) * (s.width / 2)], s.width / 2);
    std::memset(v + static_cast<size_t>(row) * pitchV, kGrey, s.width / 2);
  }
  const int ox = s.x0 + s.vx * n, oy = s.y0 + s.vy * n;  // even: whole chroma samples
  for (int row = 0; row < s.objectH; ++row) {
    const int fy = oy + row;
    if (fy < 0 || fy >= s.height) continue;
    for (int col = 0; col < s.objectW; ++col) {
      const int fx = ox + col;
      if (fx < 0 || fx >= s.width) continue;
      y[static_cast<size_t>(fy) * pitchY + fx] = objectY_[static_cast<size_t>(row) * s.objectW + col];
      if (row % 2 == 0 && col % 2 == 0) {
        u[static_cast<size_t>(fy / 2) * pitchU + fx / 2] = kObjectU;
        v[static_cast<size_t>(fy / 2) * pitchV + fx / 2] = kObjectV;
      }
    }
  }
}

ObjectSighting FindObject(const PlaneView& u, int lumaWidth, int lumaHeight) {
  // Full object chroma: above three quarters of the way from grey; a blend of object and background sits
  // near half way.
  const int span = Scene::kObjectU - Scene::kGrey;
  const int full = Scene::kGrey + span * 3 / 4;
  const int halfLo = Scene::kGrey + span / 4;
  const double sx = static_cast<double>(lumaWidth) / u.width, sy = static_cast<double>(lumaHeight) / u.height;
  double sumX = 0, sumY = 0, count = 0, half = 0;
  for (int y = 0; y < u.height; ++y)
    for (int x = 0; x < u.width; ++x) {
      const int c = u.at(x, y);
      if (c >= full) {
        sumX += x + 0.5;
        sumY += y + 0.5;
        count += 1;
      } else if (c > halfLo) {
        half += 1;
      }
    }
  ObjectSighting s;
  s.found = count > 0;
  if (s.found) {
    s.cx = sumX / count * sx;
    s.cy = sumY / count * sy;
  }
  s.area = count * sx * sy;
  s.halfArea = half * sx * sy;
  return s;
}

}  // namespace zir::enginetest
