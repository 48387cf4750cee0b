// The performance index as the program runs it: what the sampler reads of the playing video (the player
// link and the watcher) and where its warnings go (the playback view, the watcher, the message boxes).
#pragma once
#include "app/reporter.h"
#include "filterchain/monitors.h"
#include "media/crop_detector.h"
#include "performance/load_events.h"
#include "performance/performance_graphs.h"
#include "playerlink/ffdshow_link.h"
#include "ui/playback_view.h"
#include "watcher_host.h"

namespace zir {

class PlaybackForSampler : public PlaybackFigures, public LoadEvents {
 public:
  PlaybackForSampler(FfdshowLink& link, PlaybackView& view, Reporter& reporter)
      : link_(link), view_(view), reporter_(reporter) {}
  // The watcher is made after the sampler it is given.
  void Attach(WatcherHost& watcher) { watcher_ = &watcher; }
  // The window that draws the samples.
  void SetGraphs(PerformanceGraphs& graphs) { graphs_ = &graphs; }
  // The engine's frame reports (the script's own frame counter) and ReClock's speed-up.
  void SetScriptCounter(const CropDetector& frames) { scriptFrames_ = &frames; }
  void SetReClock(ReClock& reclock) { reclock_ = &reclock; }

  // PlaybackFigures
  bool Playing() override;
  int64_t DecoderFrames() override;
  int64_t ScriptFrames() override { return scriptFrames_ ? scriptFrames_->FrameCounter() : 0; }
  double SourceFps() override;
  double OutputFps() override;
  uint32_t PlayerProcessId() override;
  bool PlayerLimitedTo2Gb() override { return link_.Players().Current().memoryReminder > 0; }
  bool SmoothingStoppedByUser() override { return watcher_ && watcher_->Suspended(); }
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
  FfdshowLink& link_;
  WatcherHost* watcher_ = nullptr;
  PlaybackView& view_;
  Reporter& reporter_;
  PlaybackWatcher* Watcher() { return watcher_ ? watcher_->Watcher() : nullptr; }
  PerformanceGraphs* graphs_ = NullPort<NullPerformanceGraphs>();
  const CropDetector* scriptFrames_ = nullptr;
  ReClock* reclock_ = NullPort<NullReClock>();
};

}  // namespace zir
