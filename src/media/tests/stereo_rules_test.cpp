#include "media/stereo_rules.h"

#include <gtest/gtest.h>

namespace zir {
namespace {

TEST(StereoRules, ModeByShapeAndName) {
  const StereoTags tags;
  struct Case {
    const char* name;
    int32_t w, h;
    bool autoDetect;
    int mode;
  } cases[] = {
      {"movie.h-sbs.mkv", 1920, 1080, false, 3},
      {"h-sbs.movie.mkv", 1920, 1080, false, 0},   // no bound character before it
      {"movie.hsbs", 1920, 1080, false, 0},        // nothing after it
      {"Movie (Half OU).mkv", 1920, 1080, false, 4},
      {"film.half side by side.avi", 1920, 1080, false, 3},
      {"xh.sbs.h.sbs.mkv", 1920, 1080, false, 3},  // the search goes on after a failed occurrence
      {"movie.mkv", 1920, 1080, true, 0},          // r = 1.78: left to the tags
      {"movie.mkv", 3840, 1080, true, 1},
      {"movie.mkv", 1920, 2160, true, 2},
      {"movie.h-ou.mkv", 1920, 0, true, 4},        // no height: no shape test
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StereoModeByShapeAndName(c.w, c.h, 1.0, c.autoDetect, c.name, tags), c.mode) << c.name;
  }
}

TEST(StereoRules, AllowedAndNextModes) {
  EXPECT_FALSE(StereoModeAllowed(3, 1918, 1080, true));
  EXPECT_EQ(NextAllowedStereoMode(3, 1918, 1080, true), 4);
  EXPECT_EQ(NextAllowedStereoMode(3, 1918, 1078, true), 0);
  EXPECT_EQ(NextAllowedStereoMode(3, 1918, 1078, false), 3);  // no decoder: every mode allowed
  EXPECT_EQ(NextAllowedStereoMode(99, 1920, 1080, true), 0);
}

TEST(StereoRules, SarAndScreenPerView) {
  EXPECT_EQ(ReducedSarText(3, "8/9"), "16/9");
  EXPECT_EQ(ReducedSarText(4, "4/3"), "2/3");
  EXPECT_EQ(ReducedSarText(0, ""), "1/1");
  EXPECT_DOUBLE_EQ(SarPerView(3, 1.0), 2.0);
  EXPECT_DOUBLE_EQ(SarPerView(4, 1.0), 0.5);
  EXPECT_EQ(StereoViewWidth(3, 1920), 960);
  EXPECT_EQ(StereoViewHeight(4, 1080), 540);
  EXPECT_EQ(StereoViewWidth(2, 1920), 1920);
  const MonSize mono = MonSizeOf(1920, 1080, 1.0, 8);
  EXPECT_EQ(mono.width, 1920);
  EXPECT_EQ(mono.height, 1080);
  const MonSize half = MonSizeOf(1920, 1080, 2.0, 8);  // half side by side: each view half as wide
  EXPECT_EQ(half.width, 960);
  EXPECT_EQ(half.height, 1080);
  EXPECT_EQ(MonSizeOf(1366, 768, 1.0, 0).width, 1366);  // a step below 2 counts as 2
}

TEST(StereoRules, HotKeyCycle) {
  EXPECT_EQ(StereoHotKeyCycle(3840, 1080, 3), "01");
  EXPECT_EQ(StereoHotKeyCycle(3840, 1080, 0), "10");
  EXPECT_EQ(StereoHotKeyCycle(1920, 1080, 0), "340");
  EXPECT_EQ(StereoHotKeyCycle(1920, 2160, 1), "02");
  EXPECT_EQ(StereoHotKeyCycle(1920, 0, 0), "");
}

}  // namespace
}  // namespace zir
