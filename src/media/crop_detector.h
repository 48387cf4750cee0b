// The real crop and stereo detection: the per-file crop list, the automatic crop from the engine's
// reports, the stereo layout and the crop and stretch the scripts apply.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/folders.h"
#include "app/log.h"
#include "app/settings.h"
#include "common/null_port.h"
#include "media/crop_and_stereo.h"
#include "media/manual_crop.h"
#include "media/stereo_rules.h"

namespace zir {

class CropDetector : public CropAndStereo {
 public:
  // The folders as start-up finds them, read at each call.
  CropDetector(SettingsFiles& files, FileSystem& fs, Log& log, const Folders& folders, CropScripts& scripts)
      : files_(files), fs_(fs), log_(log), folders_(folders), scripts_(scripts) {}

  void FetchManualCrop(VideoSession& s) override;
  void ClearResult(VideoSession& s) override;
  void Detect(VideoSession& s) override;
  void ApplyCropAndStretch(VideoSession& s) override;
  void RedoStereoDetection() override { correctedWindow_ = 0; }
  void RefreshManualCropWindow() override {
    if (window_->Shown()) window_->Refresh();
  }
  bool TakeEngineReports(const std::vector<int32_t>& frames, const std::vector<CropReport>& crops, bool seeking,
                         VideoSession& s) override;

  // Stores the session's hand crop (ExCropByHand) for this file in CropByHand.txt; false when the file
  // could not be written (logged).
  bool SaveManualCrop(const VideoSession& s);
  bool AutoCropRunning() const { return enabled_; }
  // While the manual crop window is open the picture is shown whole: the window's crop is the only one.
  void SetManualMode(bool on) { manualMode_ = on; }
  bool ManualMode() const { return manualMode_; }
  // The crop the user confirmed for this file: ExCropByHand, CropByHand.txt, and the file's crop from now on.
  // Returns the files that refused to keep it (the crop still holds for this playback).
  std::vector<std::string> StoreManualCrop(const VideoSession& s, const std::string& crop);
  // The crop found for the playing file (empty when none).
  const std::string& PerFileCrop() const { return perFileCrop_; }
  // The manual crop window is made over the detector it refreshes: until then the refresh goes to its stand-in.
  void Listen(ManualCropWindow& window) { window_ = &window; }
  int32_t FrameCounter() const { return frameCounter_; }
  int64_t FrameTotal() const { return frameTotal_; }

 private:
  void StereoStep(VideoSession& s);
  void RecomputeCropAspect(VideoSession& s);
  std::string CropByHandPath() const { return folders_.Settings() + "CropByHand.txt"; }
  std::optional<std::string> ListedCrop(const VideoSession& s);
  bool SaveCrop(const VideoSession& s, const std::string& crop);
  // The crop confirmed for this video that CropByHand.txt refused this run, the user's latest for it.
  std::optional<std::string> UnsavedCrop(const VideoSession& s) const;
  void KeepUnsaved(const VideoSession& s, const std::string* crop);
  int32_t CropStep();
  void LogReport(const CropReport& c, double k, int32_t step);

  SettingsFiles& files_;
  FileSystem& fs_;
  Log& log_;
  const Folders& folders_;
  CropScripts& scripts_;
  CropTally tally_;
  bool enabled_ = false;
  bool manualMode_ = false;  // the manual crop window is open
  std::string perFileCrop_;
  // Crops the user confirmed that CropByHand.txt could not keep: they hold while the manager runs.
  struct UnsavedEntry {
    std::string fileName;
    int32_t width = 0, height = 0;
    std::string crop;
  };
  std::vector<UnsavedEntry> unsaved_;
  ManualCropWindow* window_ = NullPort<NullManualCropWindow>();
  CropReport lastLogged_;
  bool loggedAny_ = false;
  uint64_t correctedWindow_ = 0;
  int32_t frameCounter_ = 0;
  int64_t frameTotal_ = 0;
};

}  // namespace zir
