/*
 * Table-driven checks of ComputeEdgeLight and EffectiveLightType. ComputeEdgeLight takes the
 * output size, the screen size, the light type, a zoom text and a minimum margin, and gives the
 * padded output size and the zoom in percent. In the zoom case, "10" scales the screen's 1920x1080
 * by 1.10 to 2112x1188.
 */
#include "media/edge_light.h"

#include <gtest/gtest.h>

namespace zir {
namespace {

struct LightCase {
  const char* what;
  EdgeLightInput in;
  int32_t width, height;
  double zoom;
};

TEST(EdgeLight, WorkedExamples) {
  const LightCase cases[] = {
      {"None keeps the output", {1920, 800, 1920, 1080, "None", "", 1.0}, 1920, 800, 0},
      {"MON extends to the screen shape", {1920, 800, 1920, 1080, "MON", "", 1.0}, 1920, 1080, 0},
      {"a margin below the minimum drops the light", {1920, 800, 1920, 1080, "MON", "", 20}, 1920, 800, 0},
      {"PIX with the width of the screen zooms nothing", {1920, 800, 1920, 1080, "Full", "PIX", 1.0}, 1920, 1080, 0},
      {"a zoom in percent enlarges both sides", {1440, 1080, 1920, 1080, "Full", "10", 1.0}, 2112, 1188, 10},
      {"a 4k+2 width keeps its remainder", {1918, 800, 1920, 1080, "MON", "", 1.0}, 1918, 1080, 0},
      {"no screen: no light", {1920, 800, 0, 0, "MON", "", 1.0}, 1920, 800, 0},
      {"no output width: no light and no division", {0, 0, 1920, 1080, "Full", "PIX", 1.0}, 0, 0, 0},
      {"minimum above 25 counts as 25", {1920, 800, 1920, 1080, "MON", "", 90}, 1920, 800, 0},
  };
  for (const LightCase& c : cases) {
    const EdgeLightSize r = ComputeEdgeLight(c.in);
    EXPECT_EQ(r.width, c.width) << c.what;
    EXPECT_EQ(r.height, c.height) << c.what;
    EXPECT_DOUBLE_EQ(r.lightsZoom, c.zoom) << c.what;
  }
}

// An empty type acts as "None", "CustomLight" yields the custom parameter string, and any other
// type comes back unchanged.
TEST(EdgeLight, EmptyAndNoneTypesAreTheSame) {
  EXPECT_EQ(EffectiveLightType("", "8:8:300:1"), EffectiveLightType("None", "8:8:300:1"));
  EXPECT_EQ(EffectiveLightType("CustomLight", "8:8:300:1"), "8:8:300:1");
  EXPECT_EQ(EffectiveLightType("Soft", "8:8:300:1"), "Soft");
}

}  // namespace
}  // namespace zir
