// The automatic crop of the video being watched: nothing yet (not asked for, or a new decoder window),
// measuring (the engine's reports seen so far, which pace the tray's animation), or found (the crop the
// detection settled on, in "left:top:right:bottom" pixels).
#pragma once
#include <string>
#include <utility>

namespace zir {

class AutoCropState {
 public:
  enum class Kind { None, Measuring, Found };
  // The progress counts 1 to kMostProgress and then runs on from kProgressAgain, so that an animation
  // driven by it keeps moving while the detection never settles.
  static constexpr int kMostProgress = 12;
  static constexpr int kProgressAgain = 7;

  static AutoCropState Measuring(int progress) {
    AutoCropState s;
    s.kind_ = Kind::Measuring;
    s.progress_ = progress;
    return s;
  }
  static AutoCropState Found(std::string crop) {
    AutoCropState s;
    s.kind_ = Kind::Found;
    s.crop_ = std::move(crop);
    return s;
  }

  Kind kind() const { return kind_; }
  bool IsNone() const { return kind_ == Kind::None; }
  bool IsMeasuring() const { return kind_ == Kind::Measuring; }
  bool IsFound() const { return kind_ == Kind::Found; }
  // Measuring: the engine reports seen so far (1 .. kMostProgress); otherwise 0.
  int Progress() const { return progress_; }
  // Found: the crop; otherwise empty.
  const std::string& Crop() const { return crop_; }

  // One more report while the detection runs. A found crop stays as it is.
  void Advance() {
    if (kind_ == Kind::Found) return;
    kind_ = Kind::Measuring;
    progress_ = progress_ >= kMostProgress ? kProgressAgain : progress_ + 1;
  }
  void Clear() { *this = AutoCropState(); }

  bool operator==(const AutoCropState& o) const {
    return kind_ == o.kind_ && progress_ == o.progress_ && crop_ == o.crop_;
  }
  bool operator!=(const AutoCropState& o) const { return !(*this == o); }

 private:
  Kind kind_ = Kind::None;
  int progress_ = 0;
  std::string crop_;
};

}  // namespace zir
