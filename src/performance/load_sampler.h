// The load sampler: the running performance index and the load measuring of the playing video. The
// watcher tells it where the playback stands; it samples on its own schedule.
#pragma once

namespace zir {

class LoadSampler {
 public:
  virtual ~LoadSampler() = default;
  // A new configuration: the memory growth seen so far no longer counts.
  virtual void ClearMemoryGrowthMark() = 0;
  // The sampler starts its interval again (a new video, a changed state).
  virtual void Restart() = 0;
  // Samples taken so far are dropped (the picture is about to change).
  virtual void Reset() = 0;
  // The load measuring of the video is over (return to waiting).
  virtual void ResetMeasuring() = 0;
  // One sample now.
  virtual void TakeSample() = 0;
  // The player was found paused: the next sample is taken as a pause.
  virtual void MarkPauseSample() = 0;
  // Seconds of the running measuring period (a pause is a period of its own).
  virtual double RunningPeriodSeconds() const = 0;
  // The two index values of the latest sample: the decoder's and the script's.
  virtual double IndexA() const = 0;
  virtual double IndexB() const = 0;
};

// The stand-in: no samples.
class NullLoadSampler : public LoadSampler {
 public:
  void ClearMemoryGrowthMark() override {}
  void Restart() override {}
  void Reset() override {}
  void ResetMeasuring() override {}
  void TakeSample() override {}
  void MarkPauseSample() override {}
  double RunningPeriodSeconds() const override { return 0; }
  double IndexA() const override { return 0; }
  double IndexB() const override { return 0; }
};

}  // namespace zir
