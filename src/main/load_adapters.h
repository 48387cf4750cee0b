// The performance index as the program runs it: what the sampler reads of the playing video (the player
// link and the watcher) and where its warnings go (the playback view, the watcher, the message boxes).
#pragma once
#include "app/reporter.h"
#include "filterchain/monitors.h"
#include "media/crop_detector.h"
#include "performance/load_events.h"
#include "performance/load_sampler.h"
#include "playerlink/engine_pipe.h"
#include "performance/performance_graphs.h"
#include "playerlink/ffdshow_link.h"
#include "ui/playback_view.h"
#include "watcher_host.h"

namespace zir {

// A record the engine took restarts the load sampler: what it measured before belongs to other parameters.
class SamplerOverEngineWrites : public EngineWrites {
 public:
  explicit SamplerOverEngineWrites(LoadSampler& sampler) : sampler_(sampler) {}
  void RecordWritten() override { sampler_.Restart(); }

 private:
  LoadSampler& sampler_;
};

class PlaybackForSampler : public PlaybackFigures, public LoadEvents {
 public:
  // `scriptFrames` counts the engine's frame reports (the script's own frame counter); `reclock` tells
  // ReClock's speed-up.
  PlaybackForSampler(FfdshowLink& link, WatcherHost& watcher, PlaybackView& view, Reporter& reporter,
                     const CropDetector& scriptFrames, ReClock& reclock)
      : link_(link), watcher_(watcher), view_(view), reporter_(reporter), scriptFrames_(scriptFrames),
        reclock_(reclock) {}
  // The window that draws the samples is made over the sampler this listens to: until it exists the
  // samples go to the window's stand-in.
  void Listen(PerformanceGraphs& graphs) { graphs_ = &graphs; }

  // PlaybackFigures
  bool Playing() override;
  int64_t DecoderFrames() override;
  int64_t ScriptFrames() override { return scriptFrames_.FrameCounter(); }
  double SourceFps() override;
  double OutputFps() override;
  uint32_t PlayerProcessId() override;
  bool PlayerLimitedTo2Gb() override { return link_.Players().Current().memoryReminder > 0; }
  bool SmoothingStoppedByUser() override { return watcher_.Suspended(); }
  double SpeedFactor() override;
  std::string StatusText() override;
  void MediaValues(int32_t& first, int32_t& second) override;
  // LoadEvents
  void ShowWarning(const std::string& text) override { view_.ShowOsd(text, OsdKind::Plain); }
  void HideWarning() override { view_.HideOsd(); }
  void Sampled() override { graphs_->Refresh(); }
  void PausedChanged(bool paused) override;
  void RestartScript(const std::string& message) override;
  void PlaybackTooSlow() override {
    if (PlaybackWatcher* w = Watcher()) w->PlaybackTooSlow();
  }

 private:
  PlaybackWatcher* Watcher() { return watcher_.Watcher(); }
  FfdshowLink& link_;
  WatcherHost& watcher_;
  PlaybackView& view_;
  Reporter& reporter_;
  const CropDetector& scriptFrames_;
  ReClock& reclock_;
  PerformanceGraphs* graphs_ = NullPort<NullPerformanceGraphs>();
};

}  // namespace zir
