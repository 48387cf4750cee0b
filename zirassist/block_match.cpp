/*
 * Builds a repeatable test frame from a linear congruential generator, makes a copy moved by a
 * known vector, and runs an exhaustive sum-of-absolute-differences search for each whole block of
 * the copy in the original. MatchBlocks reports how many blocks recover that known vector. Both
 * frames are indexed y * width + x.
 */
#include "zirassist/block_match.h"

#include <algorithm>
#include <cstdlib>

namespace zir::assist {

Frame SyntheticFrame(int width, int height, uint32_t seed) {
  Frame f;
  f.width = width;
  f.height = height;
  f.luma.resize(static_cast<size_t>(width) * height);
  // A zero seed becomes 1, so seeds 0 and 1 give the same frame.
  uint32_t s = seed ? seed : 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      s = s * 1664525u + 1013904223u;  // noise, so every block has one best match
      const int noise = static_cast<int>(s >> 27);
      // wave reaches at most 63 + 96 = 159 and noise * 3 at most 93, so the sum stays at or below
      // 252.
      const int wave = ((x * 7 + y * 3) & 63) + ((x / 24 + y / 24) & 1) * 96;  // edges and gradients
      f.luma[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(std::min(255, wave + noise * 3));
    }
  }
  return f;
}

Frame Shifted(const Frame& src, int dx, int dy) {
  Frame f = src;
  for (int y = 0; y < src.height; ++y) {
    // Output row y reads source row y - dy; e.g. with dy = -2 and height 96, row 95 reads row 97,
    // clamped to 95.
    const int sy = std::clamp(y - dy, 0, src.height - 1);
    for (int x = 0; x < src.width; ++x) {
      const int sx = std::clamp(x - dx, 0, src.width - 1);
      f.luma[static_cast<size_t>(y) * src.width + x] = src.At(sx, sy);
    }
  }
  return f;
}

namespace {
// There is no bounds check; the caller must keep both blocks inside their frames.
uint32_t Sad(const Frame& ref, const Frame& cur, int rx, int ry, int cx, int cy, int block) {
  uint32_t sum = 0;
  for (int y = 0; y < block; ++y) {
    const uint8_t* a = &ref.luma[static_cast<size_t>(ry + y) * ref.width + rx];
    const uint8_t* b = &cur.luma[static_cast<size_t>(cy + y) * cur.width + cx];
    for (int x = 0; x < block; ++x) sum += static_cast<uint32_t>(std::abs(a[x] - b[x]));
  }
  return sum;
}
}  // namespace

MatchResult MatchBlocks(const Frame& ref, const Frame& cur, int block, int radius, int dx, int dy) {
  MatchResult r;
  // Only whole blocks are searched: 160x96 with 16-pixel blocks gives 10 x 6 = 60.
  for (int by = 0; by + block <= cur.height; by += block) {
    for (int bx = 0; bx + block <= cur.width; bx += block) {
      uint32_t best = UINT32_MAX;
      int bvx = 0, bvy = 0;
      for (int vy = -radius; vy <= radius; ++vy) {
        // cur at (bx, by) is compared with ref at (bx - vx, by - vy), the same direction Shifted
        // uses, so the true motion appears as (dx, dy).
        const int ry = by - vy;
        if (ry < 0 || ry + block > ref.height) continue;
        for (int vx = -radius; vx <= radius; ++vx) {
          const int rx = bx - vx;
          if (rx < 0 || rx + block > ref.width) continue;
          const uint32_t sad = Sad(ref, cur, rx, ry, bx, by, block);
          // Strict < keeps the first minimum in scan order on ties.
          if (sad < best) {
            best = sad;
            bvx = vx;
            bvy = vy;
          }
        }
      }
      // If every candidate was skipped, best stays UINT32_MAX and is still added, with vector (0,
      // 0).
      ++r.blocks;
      r.sadSum += best;
      if (bvx == dx && bvy == dy) ++r.matchingKnownVector;
    }
  }
  return r;
}

}  // namespace zir::assist
