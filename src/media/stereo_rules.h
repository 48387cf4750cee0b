// Stereo 3D layout: the mode a video's shape and file name suggest, the modes its frame size allows, the
// sample aspect per view and the screen expressed in source pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zir {

// 0 mono, 1 side by side, 2 over-under, 3 half side by side, 4 half over-under.
constexpr int kStereoModes = 5;

struct StereoTags {
  std::vector<std::string> wildcard = {".", "-", " ", ""};  // what a "?" in a tag may stand for
  std::string bounds = ".() -";                             // characters that must surround a tag
  std::vector<std::string> halfOverUnder = {"h?ou", "half?ou", "half?over?under"};
  std::vector<std::string> halfSideBySide = {"h?sbs", "half?sbs", "half?side?by?side"};
};

// The tag texts as settings.ini stores them (";" separated). An empty key keeps the default.
StereoTags ParseStereoTags(const std::string& wildcard, const std::string& bounds, const std::string& hou,
                           const std::string& hsbs);

// Whether one tag stands in the (lower-cased) name with a bound character on each side.
bool StereoTagMatches(const std::string& name, const std::string& tag, const StereoTags& tags);

// The mode from the frame's shape (when autoDetect) and then the name's tags; 0 when nothing fits.
int StereoModeByShapeAndName(int32_t width, int32_t height, double sar, bool autoDetect,
                             const std::string& fileName, const StereoTags& tags);

bool StereoModeAllowed(int mode, int32_t width, int32_t height, bool decoderAlive);
int NextAllowedStereoMode(int mode, int32_t width, int32_t height, bool decoderAlive);

// View size of a frame in the mode.
int32_t StereoViewWidth(int mode, int32_t width);
int32_t StereoViewHeight(int mode, int32_t height);

double SarPerView(int mode, double sar);
// "8/9" in mode 3 -> "16/9"; "4/3" in mode 4 -> "2/3". Empty counts as 1/1.
std::string ReducedSarText(int mode, const std::string& sarText);

struct MonSize {
  int32_t width = 0, height = 0;
};
// The screen in source pixels, in steps of `step` (at least 2).
MonSize MonSizeOf(int32_t screenWidth, int32_t screenHeight, double sarPerView, int32_t step);

// The order the stereo hot key steps through the modes ("01", "034", "02"; empty without a frame).
std::string StereoHotKeyCycle(int32_t width, int32_t height, int currentMode);

}  // namespace zir
