// The manual crop window's side in the manager: the crop detector's manual mode and the file's crop, the
// playing session's view, the engine's pipe for the live preview, and the playing video set up again with
// the crop the user confirmed.
#pragma once
#include <string>
#include <vector>

#include "app/reporter.h"
#include "media/crop_detector.h"
#include "media/manual_crop.h"
#include "playerlink/engine_link.h"
#include "playerlink/pipe_record.h"
#include "watcher_host.h"

namespace zir {

class ManualCropHostAdapter : public ManualCropHost, public ManualCropPreview {
 public:
  ManualCropHostAdapter(CropDetector& crop, EngineLink& engine, WatcherHost& watcher, Log& log, MessageBoxes& boxes,
                        const Translator& tr)
      : crop_(crop), engine_(engine), watcher_(watcher), log_(log), boxes_(boxes), tr_(tr) {}

  View Begin() override {
    View v = Current();
    if (!v.playing) return v;
    crop_.SetManualMode(true);
    CropModeChanged();
    return v;
  }
  View Current() override {
    View v;
    PlaybackWatcher* w = watcher_.Watcher();
    if (!w || !watcher_.SmoothingActive()) return v;
    v.playing = true;
    v.width = w->Session().media.viewWidth;
    v.height = w->Session().media.viewHeight;
    v.stored = crop_.PerFileCrop().empty() ? "0:0:0:0" : crop_.PerFileCrop();
    return v;
  }
  ManualCropPreview& Preview() override { return *this; }
  void Finish(const std::string* confirmed) override {
    if (!crop_.ManualMode()) return;
    crop_.SetManualMode(false);
    PlaybackWatcher* w = watcher_.Watcher();
    if (confirmed && w) {
      const std::vector<std::string> refused = crop_.StoreManualCrop(w->Session(), *confirmed);
      // The scripts take the crop from the set-up: the video is set up again with it.
      watcher_.SetUpAgain();
      // It holds for this playback; the user learns that the next play of the file will not find it.
      TellUnsavedChange(refused, log_, boxes_, tr_);
      return;
    }
    CropModeChanged();
  }

  // ManualCropPreview: the engine shows the crop while the user edits it.
  void Show(const std::vector<int32_t>& args) override {
    engine_.KeepManualCrop(args);
    engine_.Send(pipecmd::kManualCrop, args);
  }
  void End() override {
    engine_.KeepManualCrop({});
    engine_.Send(pipecmd::kLiveOff, {});
  }

 private:
  void CropModeChanged() {
    if (PlaybackWatcher* w = watcher_.Watcher()) w->CropModeChanged();
  }

  CropDetector& crop_;
  EngineLink& engine_;
  WatcherHost& watcher_;
  Log& log_;
  MessageBoxes& boxes_;
  const Translator& tr_;
};

}  // namespace zir
