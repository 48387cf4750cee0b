/*
 * Decides and records video crops, which travel as "left:top:right:bottom" text through
 * ParseCropText and CropText. CropTally keeps one slot per frame modulo 30, each pointing into a
 * list of distinct measurements with counts, and Decide picks a stable crop from those counts.
 * HandCropText turns the hand-crop setting into crop text. FindCropByHand and StoreCropByHand read
 * and rewrite the per-file list. RecomputeCropAspect stacks the automatic and manual crops on the
 * view and works out the aspect values that follow. CropTooLarge, RoundCropUp and SameRoundedCrop
 * are free checks on a single measurement.
 */
#include "media/crop_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/outside_text.h"
#include "common/text.h"

namespace zir {
namespace {

// NaN fails both comparisons of the range test and so also gives 0; within the range the half-even
// rounding cannot overflow the cast.
int32_t Round32(double v) {
  if (!(v > -2e9 && v < 2e9)) return 0;  // a broken input gives no crop rather than a wrapped one
  return static_cast<int32_t>(RoundHalfEven(v));
}

// Odd values go up to the next even one.
int32_t EvenUp(double v) { return Round32(v + 1) / 2 * 2; }

// Keeps each parsed field within ±1,000,000, so sums of two layers' fields stay far from int32_t
// overflow.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -1000000, 1000000)); }

}  // namespace

CropValues ParseCropText(const std::string& text) {
  const std::vector<std::string> f = Split(text, ':');
  // Each field is trimmed and parsed leniently, and a field past the end is 0, so "10: 20" gives
  // {10, 20, 0, 0}.
  const auto at = [&f](size_t i) { return i < f.size() ? Clamp32(ParseIntLenient(Trim(f[i]))) : 0; };
  return {at(0), at(1), at(2), at(3)};
}

std::string CropText(const CropValues& c) {
  // The field order matches ParseCropText, so a round trip keeps the four clamped values.
  return std::to_string(c.h1) + ":" + std::to_string(c.t) + ":" + std::to_string(c.h2) + ":" + std::to_string(c.b);
}

void CropTally::ClearSlot(int slot) {
  const int16_t e = slots_[slot];
  // The entry stays in the list with its count lowered, possibly to 0, so indexes held by other
  // slots remain valid; the bounds test skips an index the list does not hold.
  if (e >= 0 && static_cast<size_t>(e) < entries_.size() && entries_[e].count > 0) --entries_[e].count;
  slots_[slot] = -1;
}

void CropTally::Clear() {
  // lastFrame_ is kept, so the next Record still measures its step from the last frame seen.
  entries_.clear();
  std::fill(std::begin(slots_), std::end(slots_), static_cast<int16_t>(-1));
}

bool CropTally::Record(int32_t frame, int32_t top, int32_t bottom, int32_t horizontal1, int32_t horizontal2) {
  for (int32_t v : {top, bottom, horizontal1, horizontal2}) {
    if (v < 0 || v > 0xFFFF) return false;
  }
  if (frame < 0) return false;
  const int64_t f = frame;
  // Frames up to 100 back or 29 ahead count as the same run, and each slot a forward step passes
  // over is emptied before reuse: lastFrame_ 40 and frame 45 empty slots 11 to 15. A backward step
  // empties nothing, and anything further clears the window.
  if (f >= lastFrame_ - 100 && f <= lastFrame_ + 29) {
    for (int64_t i = lastFrame_ + 1; i <= f; ++i) ClearSlot(static_cast<int>(i % 30));
  } else {
    Clear();  // a seek: the window starts again
  }
  lastFrame_ = f;
  const int slot = static_cast<int>(f % 30);
  // The engine's horizontal2 goes into h1 and horizontal1 into h2; a new measurement starts with a
  // count of 1.
  Entry c{static_cast<uint16_t>(horizontal2), static_cast<uint16_t>(top), static_cast<uint16_t>(horizontal1),
          static_cast<uint16_t>(bottom), 1};
  // A second report for an occupied slot (the same frame again, or an earlier frame mapping to it)
  // is merged with the first: the smaller horizontal values, the larger top and bottom, and the
  // old entry loses the slot's count.
  if (slots_[slot] >= 0) {
    const Entry& old = entries_[slots_[slot]];
    c.h1 = std::min(c.h1, old.h1);
    c.t = std::max(c.t, old.t);
    c.h2 = std::min(c.h2, old.h2);
    c.b = std::max(c.b, old.b);
    ClearSlot(slot);
  }
  // Identical measurements share one entry, even one whose count has fallen to 0; the count
  // saturates at 65535.
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.h1 == c.h1 && e.t == c.t && e.h2 == c.h2 && e.b == c.b) {
      if (e.count < 0xFFFF) ++e.count;
      slots_[slot] = static_cast<int16_t>(i);
      return true;
    }
  }
  // The slot index is 16-bit: a list that grew that far starts again.
  if (entries_.size() >= 0x7FFF) Clear();
  entries_.push_back(c);
  slots_[slot] = static_cast<int16_t>(entries_.size() - 1);
  return true;
}

std::optional<CropValues> CropTally::Decide(int32_t frameHeight) const {
  if (entries_.empty()) return std::nullopt;
  // The asymmetry tolerance is 1% of the frame height but at least 6 pixels: 1080 gives 10.8, and
  // 480 gives 6.
  const double m = std::max(frameHeight / 100.0, 6.0);
  size_t f = 0, l = entries_.size();
  int64_t total = 0, bestSum = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    total += e.count;
    // f is the entry with the highest count, the earliest on ties; l is the one with the largest
    // border sum, and stays at size() when every sum is 0.
    if (e.count > entries_[f].count) f = i;
    const int64_t sum = int64_t{e.h1} + e.t + e.h2 + e.b;
    if (sum > bestSum) bestSum = sum, l = i;
  }
  if (total == 0) return std::nullopt;
  const Entry& frequent = entries_[f];
  // Top and bottom differing by more than the tolerance make the most frequent crop suspect; the
  // largest crop replaces it only when that one is itself nearly symmetric.
  const bool frequentAsymmetric = std::abs(frequent.t - frequent.b) > m;
  const Entry* chosen = &frequent;
  if (frequentAsymmetric && l < entries_.size() && std::abs(entries_[l].t - entries_[l].b) < m) chosen = &entries_[l];
  const double needed = frequentAsymmetric ? 0.9 : 0.3;
  // Two tests decide: enough reports, and a majority for the most frequent entry, even when l is
  // returned. The first needs a total of at least 10 counts, or 28 for an asymmetric crop (27 / 30
  // is not above 0.9).
  if (!(total / 30.0 > needed && static_cast<double>(frequent.count) / total > 0.5)) return std::nullopt;
  return CropValues{chosen->h1, chosen->t, chosen->h2, chosen->b};
}

bool CropTooLarge(const CropValues& c, int32_t frameWidth, int32_t frameHeight, double playbackStatistic) {
  // Above 20, no crop counts as too large. Otherwise a crop is too large only when it takes at
  // least 15% of both dimensions: 288 pixels across and 162 down for 1920x1080.
  if (playbackStatistic > 20) return false;
  return c.h1 + c.h2 >= 0.15 * frameWidth && c.t + c.b >= 0.15 * frameHeight;
}

int32_t RoundCropUp(int32_t value, double k, int32_t m) {
  if (m < 2) m = 2;
  const double scaled = value * k;
  // Negative, NaN or huge products give 0.
  if (!(scaled >= 0 && scaled < 1e6)) return 0;
  // The offset m - 1 rounds whole values up exactly: value 9 with k 1 and m 4 gives 12, while 8
  // stays 8.
  return static_cast<int32_t>(std::trunc((scaled + m - 1) / m)) * m;
}

bool SameRoundedCrop(const CropReport& a, const CropReport& b, double k, int32_t m) {
  // Two fields match when equal or when RoundCropUp gives them the same multiple; 9 and 11 with k
  // 1 and m 4 both give 12.
  const auto same = [&](int32_t x, int32_t y) { return x == y || RoundCropUp(x, k, m) == RoundCropUp(y, k, m); };
  // Values no crop can have (RoundCropUp gives 0 for them) are the same only when equal.
  const auto sane = [](int32_t v) { return v >= 0 && v <= 0xFFFF; };
  for (int32_t v : {a.top, a.bottom, a.horizontal1, a.horizontal2, b.top, b.bottom, b.horizontal1, b.horizontal2})
    if (!sane(v)) return a.top == b.top && a.bottom == b.bottom && a.horizontal1 == b.horizontal1 &&
                         a.horizontal2 == b.horizontal2;
  return same(a.top, b.top) && same(a.bottom, b.bottom) && same(a.horizontal1, b.horizontal1) &&
         same(a.horizontal2, b.horizontal2);
}

std::string HandCropText(const HandCropInput& in) {
  const std::string& v = in.value;
  if (v.empty() || v == "None") return "0:0:0:0";
  // A leading "p" holds pixels, which are parsed and written back in normal form, so missing
  // fields become 0.
  if (StartsWith(v, "p")) return CropText(ParseCropText(v.substr(1)));
  double target = 0, percent = 100;
  if (StartsWith(v, "MON") || EndsWith(v, ".cmd")) {
    if (in.monWidth <= 0 || in.monHeight <= 0 || in.aw <= 0 || in.ah <= 0) return "0:0:0:0";
    // The percent comes from the digits after "MON" or, for a ".cmd" value, from cmdPercent, where
    // -1 means none. Anything outside 1 to 100 counts as 100.
    int64_t p = EndsWith(v, ".cmd") ? (in.cmdPercent == -1 ? 0 : in.cmdPercent) : ParseIntLenient(v.substr(3));
    if (p <= 0 || p > 100) p = 100;
    percent = static_cast<double>(p);
    // target is the height-to-width shape to crop to, here the screen's.
    target = static_cast<double>(in.monHeight) / in.monWidth;
  } else {
    const size_t colon = v.find(':');
    // An aspect "a:b" is read to four decimals, and without a colon b is 0, so nothing is cropped.
    // "16:9" with sarPerView 1 gives a target of 0.5625.
    const int64_t a = RoundHalfEven(ParseDecimalLenient(v.substr(0, colon)) * 10000);
    const int64_t b = colon == std::string::npos ? 0 : RoundHalfEven(ParseDecimalLenient(v.substr(colon + 1)) * 10000);
    if (a <= 0 || b <= 0 || in.aw <= 0 || in.ah <= 0) return "0:0:0:0";  // no shape to crop to
    target = static_cast<double>(b) / a * in.sarPerView;
    if (!(target > 0)) return "0:0:0:0";
  }
  const double p0 = static_cast<double>(in.ah) / in.aw;
  int32_t x = 0, y = 0;
  // A picture flatter than the target loses equal columns on both sides; otherwise it loses equal
  // rows top and bottom. Each amount is scaled by the percent and made even. 1920x800 to 0.5625:
  // (1920 - 800 / 0.5625) / 2 ≈ 248.9, rounded to 249, gives 250:0:250:0.
  if (p0 < target) {
    x = EvenUp(Round32((in.aw - in.aw / target * p0) / 2) * percent / 100);
  } else {
    // 1440x1080 to 0.5625: (1080 - 1440 × 0.5625) / 2 = 135, made 136, gives 0:136:0:136. A
    // picture already of the target shape gives 0.
    y = EvenUp(Round32((in.ah - in.ah / p0 * target) / 2) * percent / 100);
  }
  return CropText({x, y, x, y});
}

namespace {

// The crop of one line of CropByHand.txt when it is this file's at this size.
std::optional<std::string> CropLineFor(const std::string& line, const std::string& fileName, int32_t width,
                                       int32_t height) {
  // A line reads: a quoted name in text-file form, then width, height and the crop, separated by
  // single spaces; the crop is the rest of the line, trimmed.
  const size_t q1 = line.find('"');
  if (q1 == std::string::npos) return std::nullopt;
  const size_t q2 = line.find('"', q1 + 1);
  if (q2 == std::string::npos || FromTextFileForm(line.substr(q1 + 1, q2 - q1 - 1)) != fileName) return std::nullopt;
  const std::string rest = Trim(std::string_view(line).substr(q2 + 1));
  const size_t s1 = rest.find(' ');
  if (s1 == std::string::npos) return std::nullopt;
  const size_t s2 = rest.find(' ', s1 + 1);
  if (s2 == std::string::npos) return std::nullopt;
  int64_t w = 0, h = 0;
  if (!TryParseInt(rest.substr(0, s1), w) || !TryParseInt(rest.substr(s1 + 1, s2 - s1 - 1), h)) return std::nullopt;
  // Width and height must both parse and match exactly, so a line for the same file at another
  // size is ignored.
  if (w != width || h != height) return std::nullopt;
  return Trim(std::string_view(rest).substr(s2 + 1));
}

}  // namespace

std::optional<std::string> FindCropByHand(const std::string& text, const std::string& fileName, int32_t width,
                                          int32_t height) {
  std::optional<std::string> found;
  for (const std::string& line : SplitLines(text)) {
    // Lines that do not parse are passed over rather than ending the search.
    if (auto crop = CropLineFor(line, fileName, width, height)) found = std::move(crop);
  }
  return found;
}

std::string StoreCropByHand(const std::string& text, const std::string& fileName, int32_t width, int32_t height,
                            const std::string& crop) {
  // The name in its text-file form: a double quote or a line break in it cannot end the name or the entry,
  // and names the code page lacks letters for stay apart.
  const std::string key =
      "\"" + TextFileForm(fileName) + "\" " + std::to_string(width) + " " + std::to_string(height) + " ";
  // An empty crop is stored as 0:0:0:0.
  const std::string value = crop.empty() ? "0:0:0:0" : crop;
  std::string out;
  bool matched = false;
  // Blank lines are dropped, and every line ends with CR LF on output, whatever the input used.
  // Each matching line, if there are several, becomes a copy of the new entry.
  for (const std::string& line : SplitLines(text)) {
    // A line the reader would take for this file is replaced too, so the stored crop is the one read back.
    if (line.find(key) != std::string::npos || CropLineFor(line, fileName, width, height)) {
      out += key + value + "\r\n";
      matched = true;
    } else if (!line.empty()) {
      out += line + "\r\n";
    }
  }
  // Without a match, the entry is appended at the end.
  if (!matched) out += key + value + "\r\n";
  return out;
}

CropAspect RecomputeCropAspect(const CropAspectInput& in) {
  CropAspect r;
  const CropValues a = ParseCropText(in.autoLayer);
  const CropValues m = ParseCropText(in.manualLayer);
  // The manual layer is measured inside what the automatic crop leaves, and both sizes must stay
  // positive. 1920x1080 with auto 0:140:0:140 and manual 10:0:10:0 leaves 1900x800, with
  // cropParams 10:140:10:140.
  const int64_t aw = int64_t{in.viewWidth} - a.h1 - a.h2, ah = int64_t{in.viewHeight} - a.t - a.b;
  const int64_t cw = aw - m.h1 - m.h2, ch = ah - m.t - m.b;
  if (aw > 0 && ah > 0 && cw > 0 && ch > 0) {
    r.autoCropWidth = static_cast<int32_t>(aw);
    r.autoCropHeight = static_cast<int32_t>(ah);
    r.cbhWidth = static_cast<int32_t>(cw);
    r.cbhHeight = static_cast<int32_t>(ch);
    r.cropParams = CropText({a.h1 + m.h1, a.t + m.t, a.h2 + m.h2, a.b + m.b});
  } else {
    // A crop that would leave no picture is not applied: the whole view stays.
    r.autoCropWidth = r.cbhWidth = in.viewWidth;
    r.autoCropHeight = r.cbhHeight = in.viewHeight;
  }
  // Only a non-positive view size reaches this return.
  if (r.cbhWidth <= 0 || r.cbhHeight <= 0) return r;
  // A is the screen's height-to-width shape; it is 0 when unknown, which turns off both stretch
  // and crop percent.
  const double A = in.monWidth > 0 && in.monHeight > 0 ? static_cast<double>(in.monHeight) / in.monWidth : 0;
  const double P = static_cast<double>(r.cbhHeight) / r.cbhWidth;
  double p2 = P;
  if (A > 0 && !in.stretch.empty() && in.stretch != "0") {
    const size_t colon = in.stretch.find(':');
    // Stretch is "s1" or "s1:s2" in percent, kept at -99 or more so the factor stays positive; a
    // single value serves both sides.
    const int64_t s1 = std::clamp<int64_t>(ParseIntLenient(in.stretch.substr(0, colon)), -99, 100000);
    const int64_t s2 = colon == std::string::npos
                           ? s1 : std::clamp<int64_t>(ParseIntLenient(in.stretch.substr(colon + 1)), -99, 100000);
    double w2 = r.cbhWidth, h2 = r.cbhHeight;
    // A picture at least as tall-shaped as the screen is widened by s1 percent, never past the
    // screen's shape, with the width rounded to a multiple of 4: 1440x1080 on 1920x1080 with s1 10
    // gives 1584 wide and p2 ≈ 0.682. A flatter picture is heightened by s2 percent, rounded to a
    // multiple of 2.
    if (P >= A) {
      p2 = std::max(r.cbhHeight / ((s1 + 100.0) * r.cbhWidth / 100), A);
      w2 = static_cast<double>(RoundHalfEven(r.cbhWidth * P / p2 / 4) * 4);
    } else {
      p2 = std::min((s2 + 100.0) * r.cbhHeight / 100 / r.cbhWidth, A);
      h2 = static_cast<double>(RoundHalfEven(r.cbhHeight * p2 / P / 2) * 2);
    }
    // The shape is then taken from the rounded sizes.
    if (w2 > 0 && h2 > 0) p2 = h2 / w2;
  }
  // cropPercent moves the shape from p2 toward the screen's by that share, so 100 gives A itself.
  const double n = (A > 0 && in.cropPercent != -1) ? (A - p2) * in.cropPercent / 100 + p2 : p2;
  // Both aspects are stored times 10000 as whole numbers, so 0.5625 becomes 5625.
  r.exAspect = static_cast<double>(RoundHalfEven(A * 10000));
  r.newAspect = static_cast<double>(RoundHalfEven(n * 10000));
  return r;
}

}  // namespace zir
