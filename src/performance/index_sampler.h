// The running performance index: once a second a sample of the decoder's pace, the processor's load and
// the player's memory goes into the history, the measuring period and the vote; the sampler warns when
// the machine cannot keep up and restarts the script before the player runs out of address space.
#pragma once
#include <string>

#include "app/log.h"
#include "common/translate.h"
#include "performance/hardware_info.h"
#include "performance/load_events.h"
#include "performance/load_readings.h"
#include "performance/load_rules.h"
#include "performance/load_sampler.h"
#include "platform/clock.h"

namespace zir {

struct IndexSamplerParts {
  Clock& clock;
  Log& log;
  const Translator& tr;
  HardwareInfo& hardware;
  LoadReadings& readings;
  PlaybackFigures& figures;
  LoadEvents& events;
  // Start-up reads them after the sampler is made; each sample takes them as they stand.
  const GlobalSettings& settings;
};

class IndexSampler : public LoadSampler {
 public:
  explicit IndexSampler(const IndexSamplerParts& parts);

  // LoadSampler
  void ClearMemoryGrowthMark() override { guard_.fired = false; }
  void Restart() override { ClosePeriod(); }
  void Reset() override { ClosePeriod(); }
  void ResetMeasuring() override;
  void TakeSample() override;
  void MarkPauseSample() override { pauseNext_ = true; }
  double RunningPeriodSeconds() const override { return periods_.Running().seconds; }
  double IndexA() const override { return LatestIndex(); }
  double IndexB() const override { return LatestScriptIndex(); }

  // Empties the history and the periods (start-up, after the processor inventory).
  void Start();
  // One sample: the decoder's frames since the previous one.
  void Sample(int frames, bool playback);
  // Files the running period (logged when it lasted 3 s or more) and starts the next one.
  void ClosePeriod();

  double LatestIndex() const { return ring_.Latest().index / 100.0; }
  double LatestScriptIndex() const { return ring_.Latest().scriptIndex / 100.0; }
  double CurrentIndex() const { return currentIndex_; }
  double TotalLoad() const { return totalLoad_; }
  double MemoryMb() const { return memory_; }
  int LargestMemoryTotal() const { return largestTotal_; }
  const HistoryRing& History() const { return ring_; }
  const Periods& PeriodRecords() const { return periods_; }
  GraphGrouping Grouping() const { return grouping_; }
  bool Paused() const { return paused_; }
  bool MemoryGuardFired() const { return guard_.fired; }

 private:
  void GroupLoads(HistoryRecord& rec, double seconds);
  void Warn(double ratePercent);
  void ScriptIndexUpdate(double seconds);
  void MemoryGuard();
  std::string T(const char* russian) const { return p_.tr.Tr(russian); }

  IndexSamplerParts p_;
  LoadSettings s_;
  GraphGrouping grouping_;
  HistoryRing ring_;
  Periods periods_;
  LoadVote vote_;
  MemoryGuardState guard_;
  uint32_t memoryUnreadablePid_ = 0;  // the player whose unreadable memory was logged
  int64_t previousMs_ = 0;
  int64_t lastDecoderFrames_ = -1;
  int64_t lastScriptFrames_ = 0;
  double currentIndex_ = 0;
  double totalLoad_ = 0;
  double memory_ = 0;
  int32_t remaining_ = 0;
  int largestTotal_ = 1;
  bool paused_ = true;  // nothing plays before the first sample
  bool pauseNext_ = false;
  size_t lastThreadCount_ = 0;
};

}  // namespace zir
