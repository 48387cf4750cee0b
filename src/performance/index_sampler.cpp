#include "performance/index_sampler.h"

#include <algorithm>
#include <cmath>

#include "common/text.h"

namespace zir {

namespace {
// A decoder cannot deliver more than this in one second's sample: beyond it the counter was reset or
// replaced, and the advance means nothing.
constexpr int64_t kMostFramesPerSample = 100000;
}  // namespace

IndexSampler::IndexSampler(const IndexSamplerParts& parts)
    : p_(parts), s_(LoadSettingsOf(parts.settings)), vote_(s_.voteLength) {
  Start();
}

void IndexSampler::Start() {
  grouping_ = GraphGroupingOf(p_.hardware.ThreadCount());
  ring_.Clear();
  periods_.Clear();
  vote_.Reset();
  previousMs_ = p_.clock.MonotonicMs();
  largestTotal_ = 1;
  currentIndex_ = 0;
  guard_ = MemoryGuardState{};
}

void IndexSampler::ResetMeasuring() {
  ClosePeriod();
  periods_.Running().media1 = periods_.Running().media2 = 1;
  lastDecoderFrames_ = -1;
}

void IndexSampler::TakeSample() {
  const bool playback = p_.figures.Playing();
  int64_t frames = 0;
  if (playback) {
    const int64_t counter = p_.figures.DecoderFrames();
    if (counter < 0) {
      frames = RoundHalfEven(LatestScriptIndex() * p_.figures.SourceFps());
    } else {
      if (lastDecoderFrames_ >= 0) frames = counter - lastDecoderFrames_;
      lastDecoderFrames_ = counter;
    }
  } else {
    lastDecoderFrames_ = -1;
  }
  if (pauseNext_) frames = 0;
  pauseNext_ = false;
  if (frames < 0 || frames > kMostFramesPerSample) {
    p_.log.Line("Performance: the decoder's frame counter jumped by " + std::to_string(frames) +
                "; the sample counts no frames");
    frames = 0;
  }
  Sample(static_cast<int>(frames), playback);
}

void IndexSampler::Sample(int frames, bool playback) {
  // Processor usage of every thread, and the interval since the last sample.
  const std::vector<ThreadUsage> usage = p_.readings.ProcessorUsage();
  if (usage.size() != lastThreadCount_) {
    if (lastThreadCount_ != 0)
      p_.log.Line("Performance: the system reports " + std::to_string(usage.size()) + " processor threads instead of " +
                  std::to_string(lastThreadCount_));
    lastThreadCount_ = usage.size();
  }
  // Start-up's settings and processor inventory come after the sampler is made.
  s_ = LoadSettingsOf(p_.settings);
  if (VoteLengthOf(s_.voteLength) != vote_.Length()) vote_.SetLength(s_.voteLength);
  grouping_ = GraphGroupingOf(p_.hardware.ThreadCount());
  const int64_t now = p_.clock.MonotonicMs();
  const double seconds = (now - previousMs_) / 1000.0;
  if (seconds <= 0) return;  // two samples at one instant measure nothing
  const double sourceFps = p_.figures.SourceFps();
  const double ratePercent = RatePercent(frames, seconds, sourceFps);

  // The player's memory and the address space it may still take.
  double playerMb = 0;
  const uint32_t pid = p_.figures.PlayerProcessId();
  if (pid != 0 && !p_.readings.ProcessMemoryMb(pid, playerMb)) {
    playerMb = 0;
    // Once per player: without its memory the memory graph stays at 0 and the guard cannot fire.
    if (pid != memoryUnreadablePid_)
      p_.log.Line("Performance: the memory of the player's process " + std::to_string(pid) + " cannot be read");
    memoryUnreadablePid_ = pid;
  }
  double available = p_.readings.AvailableAddressSpaceMb();
  if (p_.figures.PlayerLimitedTo2Gb()) available = std::min(available, 2048.0);
  memory_ = static_cast<double>(RoundHalfEven(std::max(0.0, playerMb)));
  if (guard_.cap == 0) guard_.cap = static_cast<int32_t>(std::clamp(available, 0.0, 2.0e9));
  remaining_ = guard_.cap - static_cast<int32_t>(memory_);

  // The index, and whether the video stands: a pause is a period of its own.
  const bool wasPaused = IsPausedIndex(currentIndex_);
  currentIndex_ = IndexOfRate(ratePercent);
  const bool nowPaused = IsPausedIndex(currentIndex_);
  if (wasPaused != nowPaused || paused_ != nowPaused) {
    ClosePeriod();
    paused_ = nowPaused;
    if (playback) {
      p_.log.Line("===== " + T(nowPaused ? "Пауза" : "Воспроизведение"));
      p_.log.ResetInterval();
    }
    p_.events.PausedChanged(nowPaused);
  }

  // The interval adds to the running period.
  PeriodRecord& period = periods_.Running();
  AddInterval(period, seconds, frames, sourceFps);

  // The load of each group of threads the graphs show.
  std::array<double, kGraphGroups> groupLoad{};
  totalLoad_ = 0;
  for (int g = 0; g < grouping_.groups; ++g) {
    double sum = 0;
    int count = 0;
    for (int i = 0; i < grouping_.perGroup; ++i) {
      const size_t t = static_cast<size_t>(g * grouping_.perGroup + i);
      if (t >= usage.size()) break;
      sum += ThreadLoad(usage[t].idle, usage[t].dpc, usage[t].interrupt);
      ++count;
    }
    groupLoad[g] = count > 0 ? std::clamp(sum / count, 0.0, 100.0) : 0;
    period.groupLoadTime[g] += groupLoad[g] / 100 * seconds;
    totalLoad_ += groupLoad[g];
  }
  period.loadTime += totalLoad_ / grouping_.groups / 100 * seconds;

  // The memory window of the period, and the filed periods grow older.
  AddMemoryWindow(period, MemoryWindowOf(ring_));
  periods_.AgeFiled();

  // The sample becomes the newest record of the history.
  HistoryRecord& rec = ring_.Advance();
  for (int g = 0; g < kGraphGroups; ++g) rec.groupLoad[g] = PercentByte(groupLoad[g]);
  rec.index = PercentByte(ratePercent);
  rec.interval = static_cast<int32_t>(std::min<double>(RoundHalfEven(seconds * 1000), 2.0e9));
  rec.kind = playback ? SampleKind::Playback : SampleKind::Idle;
  rec.memory = static_cast<uint16_t>(std::min(memory_, 65535.0));
  const double total = std::clamp(memory_ + remaining_, 0.0, 65535.0);
  rec.memoryTotal = static_cast<uint16_t>(total);
  largestTotal_ = std::max(largestTotal_, static_cast<int>(total));
  previousMs_ = now;

  // The script's own pace, then the performance window reads the sample.
  if (playback) ScriptIndexUpdate(seconds);
  p_.events.Sampled();
  // The warnings of a slow index, then the memory guard.
  Warn(ratePercent);
  MemoryGuard();
}

void IndexSampler::ScriptIndexUpdate(double seconds) {
  const int64_t counter = p_.figures.ScriptFrames();
  int64_t delta = counter - lastScriptFrames_;
  if (delta < 0 || delta > 1000) delta = 0;
  if (counter != 0) lastScriptFrames_ = counter;
  const double scriptFps = seconds > 0 ? delta / seconds : 0;
  const double outputFps = p_.figures.OutputFps();
  PeriodRecord& period = periods_.Running();
  if (outputFps > 0) {
    period.scriptFrames += static_cast<int32_t>(delta);
    period.lastScriptFrames = static_cast<int32_t>(delta);
    if (period.firstScriptFrames == -1) period.firstScriptFrames = static_cast<int32_t>(delta);
    period.outputFps = outputFps;
  }
  ring_.Latest().scriptIndex = outputFps > 0 ? PercentByte(scriptFps / outputFps * 100) : 0;
}

void IndexSampler::Warn(double ratePercent) {
  const bool stopped = p_.figures.SmoothingStoppedByUser();
  if (!(ratePercent > 0 && s_.control && !stopped)) {
    vote_.Vote(0, 0, s_, 1.0, stopped);
    return;
  }
  const int meanLoad = static_cast<int>(RoundHalfEven(totalLoad_ / grouping_.groups));
  switch (vote_.Vote(currentIndex_, meanLoad, s_, p_.figures.SpeedFactor(), stopped)) {
    case VoteAnswer::Cpu:
      p_.events.ShowWarning(T("Внимание") + "\n" + T("загрузка ЦП") + "=" + std::to_string(meanLoad) + "%");
      vote_.Reset();
      break;
    case VoteAnswer::Index: {
      // A script that keeps its own pace shows the decoder's slowness is not the script's fault.
      bool scriptKeepsUp = true;
      for (int i = 0; i < 3; ++i) scriptKeepsUp = scriptKeepsUp && std::fabs(ring_.Back(i).scriptIndex / 100.0 - 1) <= 0.1 + 1e-9;
      vote_.Reset();
      if (!scriptKeepsUp) {
        p_.events.ShowWarning(T("Внимание") + "\n" + T("ZIR-индекс") + "=" + FormatDecimal(currentIndex_, 2) + "x");
        // Last: what hears it may set the video up again, and the vote has already started afresh.
        p_.events.PlaybackTooSlow();
      }
      break;
    }
    case VoteAnswer::Clear:
      p_.events.HideWarning();
      break;
    case VoteAnswer::None:
      break;
  }
}

void IndexSampler::MemoryGuard() {
  const PeriodRecord& period = periods_.Running();
  if (!MemoryGuardStep(guard_, memory_, period.baselineMemory, s_.reloadAVSFactor, remaining_)) return;
  const std::string mb = std::to_string(static_cast<long long>(memory_));
  const std::string why =
      T("Чтобы не допустить закрытие плеера из-за нехватки памяти перезапущен скрипт повышения плавности.");
  p_.events.RestartScript(T("Обнаружен рост памяти, используемой плеером") + ": " + mb + " " + T("МБ") + "\r\n" + why);
  p_.log.Line(T("Исп. памяти") + " " + MemoryText(period, p_.tr));
}

void IndexSampler::ClosePeriod() {
  ring_.Latest().kind = SampleKind::PeriodBoundary;
  int32_t media1 = 1, media2 = 1;
  p_.figures.MediaValues(media1, media2);
  if (periods_.CloseRunning(p_.figures.StatusText(), media1, media2)) {
    p_.log.Line(PeriodLogBlock(periods_.At(1), p_.tr));
    p_.log.ResetInterval();
  }
  vote_.Reset();
}

}  // namespace zir
