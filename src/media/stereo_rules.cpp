/*
 * Picks the stereo 3D layout of a video and turns it into the numbers each layout needs.
 * StereoModeByShapeAndName tests the frame's shape first (width times sample aspect, over height)
 * and falls back to tags found in the lower-cased file name. StereoTagMatches puts each wildcard
 * in place of a tag's "?" and MatchesPlain then asks for a bound character on both sides.
 * NextAllowedStereoMode steps on from a mode until the frame size divides as that mode needs. The
 * view size, SarPerView, ReducedSarText and MonSizeOf then derive the per-view values from the
 * chosen mode.
 */
#include "media/stereo_rules.h"

#include <cmath>

#include "common/text.h"

namespace zir {
namespace {

std::vector<std::string> ListOr(const std::string& text, const std::vector<std::string>& def) {
  if (text.empty()) return def;
  return Split(text, ';');
}

// An empty candidate is found at every position without moving on, so it is refused before the
// loop. Example: "movie.hsbs.mkv" with "hsbs" is found at 6, with '.' before and '.' at 10 after
// it, so it matches.
bool MatchesPlain(const std::string& name, const std::string& candidate, const std::string& bounds) {
  if (candidate.empty()) return false;
  size_t from = 0;
  while (true) {
    const size_t at = name.find(candidate, from);
    if (at == std::string::npos) return false;
    const size_t end = at + candidate.size();
    // At the very start or ending on the last character there is no bound character: no match there.
    if (at > 0 && end < name.size() && bounds.find(name[at - 1]) != std::string::npos &&
        bounds.find(name[end]) != std::string::npos) {
      return true;
    }
    // The next search starts after this occurrence, so an occurrence that begins inside it is not
    // tried.
    from = end;
  }
}

}  // namespace

StereoTags ParseStereoTags(const std::string& wildcard, const std::string& bounds, const std::string& hou,
                           const std::string& hsbs) {
  StereoTags t;
  if (!wildcard.empty()) t.wildcard = Split(wildcard, ';');
  // The bound pieces are joined into one set of characters: ".;(;)" gives ".()".
  if (!bounds.empty()) {
    t.bounds.clear();
    for (const std::string& b : Split(bounds, ';')) t.bounds += b;
  }
  t.halfOverUnder = ListOr(hou, t.halfOverUnder);
  t.halfSideBySide = ListOr(hsbs, t.halfSideBySide);
  return t;
}

bool StereoTagMatches(const std::string& name, const std::string& tag, const StereoTags& tags) {
  if (tag.find('?') == std::string::npos) return MatchesPlain(name, tag, tags.bounds);
  // Each wildcard is tried in turn for the "?": with "" the tag "half?sbs" becomes "halfsbs".
  for (const std::string& w : tags.wildcard) {
    if (MatchesPlain(name, ReplaceAll(tag, "?", w), tags.bounds)) return true;
  }
  return false;
}

int StereoModeByShapeAndName(int32_t width, int32_t height, double sar, bool autoDetect,
                             const std::string& fileName, const StereoTags& tags) {
  // A zero height has no shape to test.
  if (autoDetect && height > 0) {
    // Example: 3840x1080 at sar 1 gives 3.56, above 22/9, so mode 1; 1920x2160 gives 0.89, below
    // 11/9, so mode 2; 1920x1080 gives 1.78 and falls through to the name tags.
    const double r = static_cast<double>(RoundHalfEven(width * sar)) / height;
    if (r > 22.0 / 9) return 1;
    if (r < 11.0 / 9) return 2;
  }
  const std::string name = ToLowerUtf8(fileName);
  // Half over-under tags are tried first, so a name carrying both kinds of tag gets mode 4.
  for (const std::string& tag : tags.halfOverUnder) {
    if (StereoTagMatches(name, tag, tags)) return 4;
  }
  for (const std::string& tag : tags.halfSideBySide) {
    if (StereoTagMatches(name, tag, tags)) return 3;
  }
  return 0;
}

bool StereoModeAllowed(int mode, int32_t width, int32_t height, bool decoderAlive) {
  if (!decoderAlive) return true;
  // Divisible by 4 so that each view is exactly half the side and still even.
  if (mode == 1 || mode == 3) return width % 4 == 0;
  if (mode == 2 || mode == 4) return height % 4 == 0;
  return true;
}

int NextAllowedStereoMode(int mode, int32_t width, int32_t height, bool decoderAlive) {
  // Any mode outside 0..4 starts again from mono.
  if (mode < 0 || mode >= kStereoModes) mode = 0;
  // Mode 0 is always allowed, so this ends within five steps.
  while (!StereoModeAllowed(mode, width, height, decoderAlive)) mode = (mode + 1) % kStereoModes;
  return mode;
}

int32_t StereoViewWidth(int mode, int32_t width) {
  // Example: 1920 gives 480 * 2 = 960; 1918 gives 479.5, rounded half-even to 480, so also 960.
  return (mode == 1 || mode == 3) ? static_cast<int32_t>(RoundHalfEven(width / 4.0) * 2) : width;
}

int32_t StereoViewHeight(int mode, int32_t height) {
  return (mode == 2 || mode == 4) ? static_cast<int32_t>(RoundHalfEven(height / 4.0) * 2) : height;
}

double SarPerView(int mode, double sar) {
  // Example: sar 1 in mode 3 gives 2, in mode 4 gives 0.5.
  if (mode == 3) return 2 * sar;
  if (mode == 4) return sar / 2;
  return sar;
}

std::string ReducedSarText(int mode, const std::string& sarText) {
  int64_t num = 1, den = 1;
  if (!sarText.empty()) {
    const size_t slash = sarText.find('/');
    num = ParseIntLenient(sarText.substr(0, slash));
    den = slash == std::string::npos ? 1 : ParseIntLenient(sarText.substr(slash + 1));
  }
  if (mode == 3) num *= 2;
  if (mode == 4) den *= 2;
  // Only one common factor of 2 is taken out: "1/1" in mode 3 gives "2/1", and "4/3" in mode 4
  // gives "4/6", then "2/3".
  if (num % 2 == 0 && den % 2 == 0) num /= 2, den /= 2;
  return std::to_string(num) + "/" + std::to_string(den);
}

MonSize MonSizeOf(int32_t screenWidth, int32_t screenHeight, double sarPerView, int32_t step) {
  const int32_t s = step < 2 ? 2 : step;
  // Both sides are first cut down to multiples of the step, with any step below 2 used as 2.
  MonSize m{screenWidth / s * s, screenHeight / s * s};
  if (sarPerView <= 0) return m;  // no aspect to apply
  if (sarPerView <= 1) {
    m.height = static_cast<int32_t>(RoundHalfEven(m.height * sarPerView / s) * s);
  } else {
    // Example: 1920x1080 at sarPerView 2 and step 2 gives a width of 960 and keeps the height at
    // 1080.
    m.width = static_cast<int32_t>(RoundHalfEven(m.width / sarPerView / s) * s);
  }
  return m;
}

std::string StereoHotKeyCycle(int32_t width, int32_t height, int currentMode) {
  if (height == 0) return "";
  const double r = static_cast<double>(width) / height;
  std::string list = r > 22.0 / 9 ? "01" : (r >= 11.0 / 9 ? "034" : "02");
  // When the list starts with the current mode, that mode moves to the end so the key goes to
  // another one first: 3840x1080 in mode 0 gives "10".
  if (list[0] - '0' == currentMode) list = list.substr(1) + list[0];
  return list;
}

}  // namespace zir
