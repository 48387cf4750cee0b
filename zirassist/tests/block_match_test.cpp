// The benchmark's work must be real: the search finds the vector the frame was moved by.
#include "zirassist/block_match.h"

#include <gtest/gtest.h>

namespace zir::assist {
namespace {

TEST(BlockMatch, FindsTheKnownMotionInAlmostEveryBlock) {
  const Frame ref = SyntheticFrame(160, 96, 7);
  struct Case { int dx, dy; };
  for (const Case c : {Case{3, -2}, Case{0, 0}, Case{-6, 5}}) {
    const Frame cur = Shifted(ref, c.dx, c.dy);
    const MatchResult r = MatchBlocks(ref, cur, 16, 8, c.dx, c.dy);
    EXPECT_EQ(r.blocks, 60);
    // Edge blocks see repeated pixels; the inner ones must all find the motion.
    EXPECT_GE(r.matchingKnownVector, 40) << c.dx << "," << c.dy;
  }
  EXPECT_EQ(SyntheticFrame(64, 64, 7).luma, SyntheticFrame(64, 64, 7).luma);
  EXPECT_NE(SyntheticFrame(64, 64, 7).luma, SyntheticFrame(64, 64, 8).luma);
}

}  // namespace
}  // namespace zir::assist
