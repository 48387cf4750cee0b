// Edge lighting: how large the output frame becomes when the margins around the picture are lit, and how
// much the light is zoomed. The light itself is drawn by the interpolation scripts.
#pragma once
#include <cstdint>
#include <string>

#include "app/settings.h"
#include "media/zuvadavovad.h"

namespace zir {

struct EdgeLightInput {
  int32_t resWidth = 0, resHeight = 0;  // after the size reduction
  int32_t monWidth = 0, monHeight = 0;  // the screen in source pixels
  std::string mode;                     // "None", "MON", "Full" or "Zoom"
  std::string zoom;                     // percent, or "PIX..." to fill the screen width, or empty
  double minMarginPercent = 1.0;        // smallest margin per side worth lighting
};

struct EdgeLightSize {
  int32_t width = 0, height = 0;
  double lightsZoom = 0;
};

EdgeLightSize ComputeEdgeLight(const EdgeLightInput& in);

// "CustomLight" stands for the user's own parameters; an empty type and "None" both mean no light type.
std::string EffectiveLightType(const std::string& type, const std::string& customType);

// The real edge lighting over the settings files.
class EdgeLight : public Zuvadavovad {
 public:
  explicit EdgeLight(SettingsFiles& files) : files_(files) {}
  void Compute(VideoSession& s) override;
  void WriteHardwareSection() override {}
  const std::string& LightType() const { return lightType_; }

 private:
  SettingsFiles& files_;
  std::string lightType_;
};

}  // namespace zir
