/*
 * Works out the lit output frame size and the light's zoom from the frame size, the screen size
 * and the mode settings. EdgeLight::Compute reads those settings, and for the zoom modes the light
 * type, then stores the result in the session's media info.
 */
#include "media/edge_light.h"

#include <algorithm>

#include "common/text.h"

namespace zir {
namespace {

// The lit size keeps the output's remainder modulo 4, so a 4k + 2 wide frame stays 4k + 2.
int32_t KeepRemainderOf4(int32_t value, int32_t reference) {
  if (reference % 4 == 0) return static_cast<int32_t>(RoundHalfEven(value / 4.0) * 4);
  // Any other reference remainder gives a size of the form 4k + 2: reference 1922 and value 2001
  // give 2003 / 4 = 500.75, rounded to 501, then × 4 − 2 = 2002.
  return static_cast<int32_t>(RoundHalfEven((value + 2) / 4.0) * 4 - 2);
}

}  // namespace

EdgeLightSize ComputeEdgeLight(const EdgeLightInput& in) {
  const std::string& b = in.mode;
  double w = 0, h = 0;
  if ((b == "MON" || b == "Full") && in.monWidth != 0 && in.monHeight != 0) {
    // Applies the screen's shape to each frame side: a 1440x1080 frame on a 1920x1080 screen gives
    // w 1920 and h 810, and h is then raised back to 1080.
    w = static_cast<double>(RoundHalfEven(static_cast<double>(in.resHeight) / in.monHeight * in.monWidth));
    h = static_cast<double>(RoundHalfEven(static_cast<double>(in.resWidth) / in.monWidth * in.monHeight));
  }
  // The lit frame is never smaller than the frame itself.
  if (w <= in.resWidth) w = in.resWidth;
  if (h <= in.resHeight) h = in.resHeight;
  EdgeLightSize out;
  if (b == "Zoom" || b == "Full") {
    if (in.zoom.empty()) {
      out.lightsZoom = 0;
    } else if (StartsWith(in.zoom, "PIX")) {
      // A zero width would divide by zero: no zoom then.
      out.lightsZoom = w > 0 ? std::clamp((in.monWidth - w) * 100.0 / w, 0.0, 200.0) : 0.0;
    } else {
      out.lightsZoom = ParseDecimalLenient(in.zoom);
    }
    // Zoom enlarges both sides by that percent after the screen fit.
    w = static_cast<double>(RoundHalfEven((100 + out.lightsZoom) * w / 100));
    h = static_cast<double>(RoundHalfEven((100 + out.lightsZoom) * h / 100));
  }
  const double m = std::clamp(in.minMarginPercent, 0.0, 25.0);
  const auto tooNarrow = [m](double size, int32_t res) {
    // Measures per-side growth in percent of the frame: 1920 to 1940 is 20 / 1920 × 50 ≈ 0.52,
    // under the default 1, so both sizes fall back to the frame. A zero frame side always falls
    // back.
    return res == 0 || (size > res && (size - res) / res * 50 < m);
  };
  if (tooNarrow(w, in.resWidth)) w = in.resWidth, h = in.resHeight;
  if (tooNarrow(h, in.resHeight)) w = in.resWidth, h = in.resHeight;
  // Out-of-range sizes (a broken zoom) fall back to the unlit frame rather than wrapping.
  if (w > 1e6 || h > 1e6 || w < 0 || h < 0) w = in.resWidth, h = in.resHeight;
  out.width = KeepRemainderOf4(static_cast<int32_t>(w), in.resWidth);
  out.height = KeepRemainderOf4(static_cast<int32_t>(h), in.resHeight);
  return out;
}

std::string EffectiveLightType(const std::string& type, const std::string& customType) {
  if (type.empty() || type == "None") return "None";
  if (type == "CustomLight") return customType;
  return type;
}

void EdgeLight::Compute(VideoSession& s) {
  IniFile& settings = files_.Settings();
  EdgeLightInput in;
  in.resWidth = s.media.ResWidth;
  in.resHeight = s.media.ResHeight;
  in.monWidth = s.media.MonWidth;
  in.monHeight = s.media.MonHeight;
  in.mode = settings.ReadString("main", "Zuvadavovad", "None");
  in.zoom = settings.ReadString("main", "ZuvadavovadZoom", "");
  in.minMarginPercent = ParseDecimalLenient(settings.ReadString("main", "MinZuvadavovadWidth", "1.0"));
  if (in.mode == "Zoom" || in.mode == "Full") {
    // The light type is looked up only for the zoom modes; in other modes the last value stays.
    lightType_ = EffectiveLightType(settings.ReadString("main", "ZuvadavovadType", "None"),
                                    files_.Manager().ReadString("main", "CustomZuvadavovadType", "8:8:300:1"));
  }
  const EdgeLightSize r = ComputeEdgeLight(in);
  s.media.WithZuvadavovadWidth = r.width;
  s.media.WithZuvadavovadHeight = r.height;
  s.media.LightsZoom = r.lightsZoom;
}

}  // namespace zir
