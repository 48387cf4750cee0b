// The manual crop window's rules: the four sides the user crops off the view, kept even and leaving a
// picture, and the live mode that shows the crop in the player through the engine while the user edits.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "media/crop_rules.h"

namespace zir {

enum class CropSide { Left, Top, Right, Bottom };

// The decoder's chroma is sampled in pairs: an odd crop would shift the colours, so every side stays even.
constexpr int32_t kManualCropStep = 2;
// What a crop must leave of the view in each direction.
constexpr int32_t kManualCropMinPicture = 16;

// Where the live mode shows the crop: the engine's pipe (command 1 while editing, command 2 at the end).
class ManualCropPreview {
 public:
  virtual ~ManualCropPreview() = default;
  virtual void Show(const std::vector<int32_t>& args) = 0;
  virtual void End() = 0;
};

// The two arguments of the live preview's record: each packs one direction's pair, the first side in the
// low 16 bits and the second in the high ones (left | right << 16, top | bottom << 16).
std::vector<int32_t> ManualCropPreviewArgs(const CropValues& c);

// The window's state: opened on the playing view with the crop stored for the file, edited side by side,
// closed with the crop to store (or none when the user cancels).
class ManualCropEditor {
 public:
  explicit ManualCropEditor(ManualCropPreview& preview) : preview_(preview) {}

  // A stored crop that does not fit the view is brought within the limits (right and bottom give way first).
  void Open(int32_t viewWidth, int32_t viewHeight, const std::string& storedCrop);
  bool IsOpen() const { return open_; }
  int32_t ViewWidth() const { return width_; }
  int32_t ViewHeight() const { return height_; }
  const CropValues& Values() const { return values_; }
  int32_t Value(CropSide side) const;
  // The most this side may take with the opposite side as it stands.
  int32_t Limit(CropSide side) const;

  // Each returns the value the side keeps: below 0 becomes 0, odd goes up to even, above the limit the limit.
  int32_t Set(CropSide side, int64_t value);
  // What the user typed; text that holds no number leaves the side as it is.
  int32_t SetText(CropSide side, const std::string& text);
  int32_t Step(CropSide side, int direction);
  void Reset();

  void SetLive(bool on);
  bool Live() const { return live_; }

  // "OK": the crop text to store; the live preview ends.
  std::string Confirm();
  // "Отмена" or the window closed: nothing to store; the live preview ends.
  void Cancel();

 private:
  int32_t& Ref(CropSide side);
  void Changed();
  void Close();

  ManualCropPreview& preview_;
  bool open_ = false, live_ = false;
  int32_t width_ = 0, height_ = 0;
  CropValues values_;
};

// The window itself, as the crop detector refreshes it when a video's set-up measured the view again.
class ManualCropWindow {
 public:
  virtual ~ManualCropWindow() = default;
  virtual bool Shown() const = 0;
  virtual void Refresh() = 0;
};

class NullManualCropWindow : public ManualCropWindow {
 public:
  bool Shown() const override { return false; }
  void Refresh() override {}
};

// What the window asks of the manager.
class ManualCropHost {
 public:
  struct View {
    bool playing = false;  // a smoothed video is on: without one there is nothing to crop
    int32_t width = 0, height = 0;
    std::string stored;    // the crop stored for the playing file
  };
  virtual ~ManualCropHost() = default;
  // The window opens: the manual crop mode goes on and the playing video is shown whole.
  virtual View Begin() = 0;
  // The view of the playing video, when the window is refreshed.
  virtual View Current() = 0;
  virtual ManualCropPreview& Preview() = 0;
  // The window closes: the mode goes off; a confirmed crop (nullptr when cancelled) is stored for the file and
  // the video set up again with it.
  virtual void Finish(const std::string* confirmed) = 0;
};

}  // namespace zir
