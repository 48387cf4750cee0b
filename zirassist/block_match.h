// The work that zirQuickTest measures: what motion interpolation spends its time on, block matching.
// A synthetic frame and a copy of it moved by a known vector; every block of the moved frame is searched
// for in the first one by the sum of absolute differences. Portable, so the same work is tested natively.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zir::assist {

struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> luma;  // row by row
  uint8_t At(int x, int y) const { return luma[static_cast<size_t>(y) * width + x]; }
};

// Textured noise with soft shapes, the same for the same seed.
Frame SyntheticFrame(int width, int height, uint32_t seed);
// `src` moved by (dx, dy); the uncovered edge repeats the nearest pixel.
Frame Shifted(const Frame& src, int dx, int dy);

struct MatchResult {
  int blocks = 0;
  int matchingKnownVector = 0;  // blocks whose best vector is the one the frame was moved by
  uint64_t sadSum = 0;          // the best SADs added up: a check that the work was done
};
// Exhaustive search within +-radius for each whole block of `cur` in `ref`.
MatchResult MatchBlocks(const Frame& ref, const Frame& cur, int block, int radius, int dx, int dy);

}  // namespace zir::assist
