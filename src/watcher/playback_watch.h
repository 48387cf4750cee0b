// Timer3's watch over the playing video: the engine's reports (the crop detection's progress and its
// result), the decoder's frame rate, the reports the scripts leave (a failed "play" command, a script
// error, the GPU running out of memory, the sample aspect), seeks and long pauses in the frame counter,
// and a lighter set-up the ZIR index asked for.
#pragma once
#include <cstdint>

#include "app/video_report.h"
#include "filterchain/wrapper_script.h"
#include "media/crop_and_stereo.h"
#include "media/frame_rate_monitor.h"
#include "media/zuvadavovad.h"
#include "playerlink/engine_pipe.h"
#include "watcher/video_set_up.h"
#include "watcher/watch_context.h"

namespace zir {

struct WatchPorts {
  EnginePipe* pipe = NullPort<NullEnginePipe>();
  CropAndStereo* crop = NullPort<NullCropAndStereo>();
  FrameRateMonitor* rateMonitor = NullPort<NullFrameRateMonitor>();
  Zuvadavovad* light = NullPort<NullZuvadavovad>();
};

class PlaybackWatch {
 public:
  PlaybackWatch(WatchContext& c, VideoSetUp& setUp, const WatchPorts& ports)
      : c_(c), setUp_(setUp), ports_(ports), results_(c.fs) {}

  // One tick of Timer3.
  void OnWatchTick();
  // The ZIR index found the video too slow and a lighter set-up was taken: the next tick sets it up again.
  void SetUpLighterOnNextTick() { setUpLighter_ = true; }
  // The watcher goes back to waiting: the rate record of the video closes and a pending lighter set-up
  // is dropped.
  void EndVideoRecord();
  // The video is over: the rate monitor forgets it, and the GPU switch the out-of-memory fall-back turned
  // off comes back.
  void VideoOver();
  void UndoGpuFallback();

 private:
  std::string T(const std::string& ru) const { return c_.T(ru); }
  // The engine's reports of one tick: crop progress, and the set-up again once a crop is accepted.
  void TakeEngineReports();
  // The rate monitor's tick; true when it set the video up again.
  bool WatchRate();
  // The script reports and the sample aspect; true when the tick ends here.
  bool ReadBack();
  bool TakeScriptReports();
  // The frame counter: seeks and the load samples.
  void WatchFrameCounter(int64_t now, int64_t value, bool valid);
  void OnSeek(const char* direction);
  double StopSmoothDelaySec();

  WatchContext& c_;
  VideoSetUp& setUp_;
  WatchPorts ports_;
  ResultFolderWatch results_;
  GpuFallback gpu_;
  // The crop-measuring animation moves the tray icon at most every kCropFrameMs, the pace of the other
  // busy animations.
  static constexpr int64_t kCropFrameMs = 500;
  int64_t cropFrameMs_ = INT64_MIN / 2;
  bool frameDoubling_ = false;
  int rateTicks_ = 0;
  int64_t seekMs_ = 0;
  bool setUpLighter_ = false;
};

}  // namespace zir
