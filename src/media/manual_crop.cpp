/*
 * Every change to a side goes through Set. Set rounds the value up to the even step, clamps it to
 * zero and to a limit that leaves kManualCropMinPicture pixels beside the opposite side, and tells
 * the preview only when the value really moves. Open loads the stored crop left, top, right,
 * bottom, so each later side is limited by the ones already set. Confirm and Cancel both end in
 * Close, which stops a live preview before the editor is marked closed.
 */
#include "media/manual_crop.h"

#include <algorithm>

#include "common/text.h"

namespace zir {
namespace {

// Beyond the largest frame the scripts accept, a view size is not a real one.
constexpr int32_t kMaxView = 16384;

// The side across the frame from `side`; its current value narrows how much `side` may take.
int32_t Opposite(const CropValues& c, CropSide side) {
  switch (side) {
    case CropSide::Left: return c.h2;
    case CropSide::Right: return c.h1;
    case CropSide::Top: return c.b;
    case CropSide::Bottom: return c.t;
  }
  return 0;
}

bool Horizontal(CropSide side) { return side == CropSide::Left || side == CropSide::Right; }

// Rounds toward zero to a multiple of the step, so the limit built from it is itself even: 55
// becomes 54.
int32_t EvenDown(int32_t v) { return v / kManualCropStep * kManualCropStep; }

}  // namespace

std::vector<int32_t> ManualCropPreviewArgs(const CropValues& c) {
  const auto pack = [](int32_t low, int32_t high) {
    // The low half is masked to 16 bits and the high one to 15, so the sign bit is never set; left
    // 8 and right 4 give 8 | 4 << 16 = 262152.
    return static_cast<int32_t>((static_cast<uint32_t>(low) & 0xFFFFu) | ((static_cast<uint32_t>(high) & 0x7FFFu) << 16));
  };
  return {pack(c.h1, c.h2), pack(c.t, c.b)};
}

int32_t& ManualCropEditor::Ref(CropSide side) {
  switch (side) {
    case CropSide::Left: return values_.h1;
    case CropSide::Top: return values_.t;
    case CropSide::Right: return values_.h2;
    case CropSide::Bottom: return values_.b;
  }
  return values_.h1;
}

int32_t ManualCropEditor::Value(CropSide side) const { return const_cast<ManualCropEditor*>(this)->Ref(side); }

int32_t ManualCropEditor::Limit(CropSide side) const {
  const int32_t whole = Horizontal(side) ? width_ : height_;
  // A view 101 wide with 30 cropped on the right leaves 101 - 16 - 30 = 55, so the left may take
  // 54; a view too small for the minimum gives 0.
  return std::max(0, EvenDown(whole - kManualCropMinPicture - Opposite(values_, side)));
}

void ManualCropEditor::Open(int32_t viewWidth, int32_t viewHeight, const std::string& storedCrop) {
  width_ = std::clamp(viewWidth, 0, kMaxView);
  height_ = std::clamp(viewHeight, 0, kMaxView);
  values_ = {};
  open_ = true;
  live_ = false;
  const CropValues stored = ParseCropText(storedCrop);
  // Left and top first: a stored crop too large for this view gives way on the right and at the bottom.
  Set(CropSide::Left, stored.h1);
  Set(CropSide::Top, stored.t);
  Set(CropSide::Right, stored.h2);
  Set(CropSide::Bottom, stored.b);
}

int32_t ManualCropEditor::Set(CropSide side, int64_t value) {
  int64_t v = std::max<int64_t>(0, value);
  // Rounding up comes before the limit; the limit is even, so the result stays even: 7 becomes 8.
  v = (v + kManualCropStep - 1) / kManualCropStep * kManualCropStep;
  v = std::min<int64_t>(v, Limit(side));
  int32_t& at = Ref(side);
  if (at != v) {
    at = static_cast<int32_t>(v);
    Changed();
  }
  return at;
}

int32_t ManualCropEditor::SetText(CropSide side, const std::string& text) {
  const std::string t = Trim(text);
  // Text without a single digit keeps the current value; otherwise ParseIntLenient decides the
  // number.
  const bool number = !t.empty() && t.find_first_of("0123456789") != std::string::npos;
  return number ? Set(side, ParseIntLenient(t)) : Value(side);
}

int32_t ManualCropEditor::Step(CropSide side, int direction) {
  return Set(side, static_cast<int64_t>(Value(side)) + (direction < 0 ? -kManualCropStep : kManualCropStep));
}

void ManualCropEditor::Reset() {
  if (values_ == CropValues{}) return;
  values_ = {};
  Changed();
}

void ManualCropEditor::Changed() {
  if (open_ && live_) preview_.Show(ManualCropPreviewArgs(values_));
}

void ManualCropEditor::SetLive(bool on) {
  // Ignored while closed or when the mode is unchanged, so End is sent at most once per live
  // period.
  if (!open_ || on == live_) return;
  live_ = on;
  if (on)
    preview_.Show(ManualCropPreviewArgs(values_));
  else
    preview_.End();
}

void ManualCropEditor::Close() {
  SetLive(false);
  open_ = false;
}

std::string ManualCropEditor::Confirm() {
  const std::string text = CropText(values_);
  Close();
  return text;
}

void ManualCropEditor::Cancel() { Close(); }

}  // namespace zir
