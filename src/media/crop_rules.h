// Black-border crop: the tally of the crop reports the engine sends, the decision that accepts one, the
// user's hand crop (presets, pixels, the screen's shape) and the per-file crop list CropByHand.txt.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zir {

// A crop measurement of one frame as the engine reports it: top and bottom, then the two horizontal values.
struct CropReport {
  int32_t frame = 0, top = 0, bottom = 0, horizontal1 = 0, horizontal2 = 0;
  bool operator==(const CropReport& o) const {
    return frame == o.frame && top == o.top && bottom == o.bottom && horizontal1 == o.horizontal1 &&
           horizontal2 == o.horizontal2;
  }
};

// left:top:right:bottom
struct CropValues {
  int32_t h1 = 0, t = 0, h2 = 0, b = 0;
  bool operator==(const CropValues& o) const { return h1 == o.h1 && t == o.t && h2 == o.h2 && b == o.b; }
};
CropValues ParseCropText(const std::string& text);  // lenient; missing fields are 0
std::string CropText(const CropValues& c);

// The sliding window of the last 30 frames' crop reports.
class CropTally {
 public:
  struct Entry {
    uint16_t h1, t, h2, b, count;
  };
  // False (and nothing recorded) when a measurement does not fit the 16-bit fields.
  bool Record(int32_t frame, int32_t top, int32_t bottom, int32_t horizontal1, int32_t horizontal2);
  void Clear();
  bool Empty() const { return entries_.empty(); }
  const std::vector<Entry>& Entries() const { return entries_; }
  // The stable crop of the window, if there is one (before the size check and the rounding).
  std::optional<CropValues> Decide(int32_t frameHeight) const;

 private:
  void ClearSlot(int slot);
  std::vector<Entry> entries_;
  int16_t slots_[30] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int64_t lastFrame_ = 0;
};

// An implausibly large crop in a short playback is refused.
bool CropTooLarge(const CropValues& c, int32_t frameWidth, int32_t frameHeight, double playbackStatistic);
// value * k rounded up to a multiple of m (m below 2 counts as 2).
int32_t RoundCropUp(int32_t value, double k, int32_t m);
// Whether two measurements of the borders give the same crop once rounded as the crop is (RoundCropUp with
// k and m): a difference the rounding takes away is no new measurement. The frame does not count.
bool SameRoundedCrop(const CropReport& a, const CropReport& b, double k, int32_t m);

struct HandCropInput {
  std::string value;          // HandCrop
  int32_t aw = 0, ah = 0;     // after the automatic crop
  int32_t monWidth = 0, monHeight = 0;
  double sarPerView = 1.0;
  int32_t cmdPercent = -1;    // what a ".cmd" value's script wrote (-1 none)
};
std::string HandCropText(const HandCropInput& in);

// CropByHand.txt (UTF-8 here; single-byte on disk): the crop stored for this file at this frame size (the
// last matching line wins). Names are stored in their text-file form (common/outside_text.h), so that any
// name the decoder reports stays one entry of its own; entries written before read as they always did.
std::optional<std::string> FindCropByHand(const std::string& text, const std::string& fileName, int32_t width,
                                          int32_t height);
// The file rewritten with this file's line replaced or appended.
std::string StoreCropByHand(const std::string& text, const std::string& fileName, int32_t width, int32_t height,
                            const std::string& crop);

struct CropAspectInput {
  int32_t viewWidth = 0, viewHeight = 0;
  std::string autoLayer;      // "0:0:0:0" when none applies
  std::string manualLayer;
  int32_t monWidth = 0, monHeight = 0;
  std::string stretch;        // ExStretch (or what AlterStretch wrote)
  int32_t cropPercent = -1;   // ExCrop (or what AlterCrop wrote); -1 off
};
struct CropAspect {
  int32_t autoCropWidth = 0, autoCropHeight = 0, cbhWidth = 0, cbhHeight = 0;
  std::string cropParams = "0:0:0:0";
  double exAspect = 0, newAspect = 0;
};
CropAspect RecomputeCropAspect(const CropAspectInput& in);

}  // namespace zir
