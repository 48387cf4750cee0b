// The video session: everything the manager works out about the video it is setting up or watching. The
// media analysis owns it; the configuration steps (measure, crop and stereo, profile choice, edge light,
// publish) each take it, add their results and pass it on. It is rewritten for each video.
#pragma once
#include <cstdint>
#include <string>

#include "app/video_report.h"
#include "media/crop_state.h"
#include "media/media_info.h"
#include "platform/filesystem.h"

namespace zir {

struct VideoSession {
  MediaInfo media;
  // The profile the choice settled on (empty: none fits) and its name as the parameter file gives it.
  std::string optProfile;
  // Crop: the automatic crop (none, still measuring, or found), whether the automatic crop is asked for,
  // and the decoder window the crop request was read for.
  AutoCropState autoCrop;
  bool autoCropRequest = false;
  uint64_t configuredWindow = 0;
  // The decoder reported its de-interlacing on when the filter was prepared.
  bool decoderDeinterlace = false;
  // Steps lighter than its profile the video is set up with after the ZIR index warned (AutoLighten), and
  // the video they were taken for: another video starts from its profile again.
  int lighterSteps = 0;
  bool lightestReached = false;  // nothing lighter is declared: said once
  std::string lighterVideo;
  // The lighter work chosen before the video plays because the machine was expected to fall short of the
  // rate on the MVTools2 path: its size and ratio (the profile's ExDwnResize and ExMulti values) that the
  // AutoLighten steps start from, a line for the screen and the log, and the reason for the video report.
  bool lightWork = false;
  std::string lightWorkSize, lightWorkRatio;
  std::string lightWorkText, lightWorkReason;
  void ForgetLightWork() {
    lightWork = false;
    lightWorkSize.clear();
    lightWorkRatio.clear();
    lightWorkText.clear();
    lightWorkReason.clear();
    media.MvBlockSize = media.MvPel = 0;
    media.MvByBlock = false;
  }
  void ForgetLighterSetUp() {
    lighterSteps = 0;
    lightestReached = false;
    lighterVideo.clear();
  }

  // Without a crop result the whole frame is used: one view, nothing cropped.
  void UseWholeFrame();
  // The status line of the playing video: input rate * (num : den) = output rate.
  std::string ConversionText() const;
};

// Publishes the session as Settings\MediaInfo.ini. An automatic crop still being measured is dropped
// from the session first, so the scripts never read half a result. False when the file could not be
// replaced (its old content stays).
bool PublishMediaInfo(FileSystem& fs, const std::string& path, VideoSession& session);

// The sizes and rates of the session in the form of the video report (Logs\debuginfo.txt). A stage that
// changed nothing leaves its size equal to the one before, so the report shows no line for it.
VideoReport VideoReportOf(const VideoSession& session);

}  // namespace zir
