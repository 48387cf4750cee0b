// Crop and stereo detection for the session being set up: the manual crop list, the automatic crop, the
// stereo layout, and the crop and stretch the scripts apply. Each call works on the session it is given.
#pragma once
#include <vector>

#include "media/crop_rules.h"
#include "media/video_session.h"

namespace zir {

class CropAndStereo {
 public:
  virtual ~CropAndStereo() = default;
  // The manual crop of this file, if the user stored one.
  virtual void FetchManualCrop(VideoSession& s) = 0;
  // A new decoder window: the previous crop result no longer applies.
  virtual void ClearResult(VideoSession& s) = 0;
  // Crop and stereo layout of the measured frame: view size, sizes after the automatic and the whole crop.
  // Called again whenever the aspect or the size is learnt anew (display dump, sample aspect file).
  virtual void Detect(VideoSession& s) = 0;
  // The crop and stretch again with the stereo layout as it stands (a crop setting or mode changed).
  virtual void ApplyCropAndStretch(VideoSession& s) = 0;
  // No decoder: a stereo window noted before is forgotten and the layout detected again next time.
  virtual void RedoStereoDetection() = 0;
  // The manual crop window, when open, shows the session again.
  virtual void RefreshManualCropWindow() = 0;
  // The engine's frame and crop reports of one tick. True when an automatic crop was accepted just now
  // (the session's crop is recomputed; the caller tells the engine and sets the video up again).
  virtual bool TakeEngineReports(const std::vector<int32_t>& frames, const std::vector<CropReport>& crops,
                                 bool seeking, VideoSession& s) = 0;
};

// Without crop and stereo detection (the tests, a part left out): the whole frame, one view, nothing
// cropped.
class NullCropAndStereo : public CropAndStereo {
 public:
  void FetchManualCrop(VideoSession&) override {}
  void ClearResult(VideoSession&) override {}
  void Detect(VideoSession& s) override { s.UseWholeFrame(); }
  void ApplyCropAndStretch(VideoSession&) override {}
  void RedoStereoDetection() override {}
  void RefreshManualCropWindow() override {}
  bool TakeEngineReports(const std::vector<int32_t>&, const std::vector<CropReport>&, bool,
                         VideoSession&) override {
    return false;
  }
};

// The external scripts a crop setting may name (AlterStretch, AlterCrop, a hand crop's ".cmd"): run from
// the Settings folder with the arguments, their answer read from Logs\<name>.txt.
class CropScripts {
 public:
  virtual ~CropScripts() = default;
  // The script's answer up to its first blank or line end; empty when it wrote nothing.
  virtual std::string Run(const std::string& name, const std::string& args) = 0;
};

class NullCropScripts : public CropScripts {
 public:
  std::string Run(const std::string&, const std::string&) override { return ""; }
};

}  // namespace zir
