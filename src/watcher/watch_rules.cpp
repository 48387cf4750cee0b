/*
 * Pure functions of their arguments carry the watcher's timer rules; only WaitTickGap keeps a
 * mark, and WaitAfterSleep loops on the clock, pump and load sampler.
 */
#include "watcher/watch_rules.h"

#include <algorithm>

namespace zir {

int StartDelayTarget(int settingMs, bool libraryFailed) {
  // Only a failed library raises the delay: a 3000 ms setting becomes 5001, while 6000 stays 6000.
  return libraryFailed ? std::max(settingMs, kStartDelayAfterLibraryFailureMs) : settingMs;
}

StartDelayTick NextStartDelayTick(int waitedMs, int targetMs, int tickMs) {
  // Waited 400 of 500 with a 200 ms tick gives 600, not over; the next tick reports over and
  // restarts from 0.
  if (waitedMs < targetMs) return {false, waitedMs + tickMs};
  return {true, 0};
}

bool FrameCounterValid(int64_t value) { return value >= 0 && value <= kLargestFrameCounter; }

SeekKind SeekOf(int64_t previous, int64_t value, int64_t elapsedMs) {
  // A drop of three or more frames is a backward seek: 100 to 97 is Back, 100 to 98 is None.
  if (value < previous - 2) return SeekKind::Back;
  // 2000 frames in 1000 ms is 2000 fps, above the limit, so a forward jump; zero elapsed time
  // never counts as one.
  if (elapsedMs > 0 && static_cast<double>(value - previous) * 1000 / elapsedMs > kSeekForwardFps)
    return SeekKind::Forward;
  return SeekKind::None;
}

double PlayedSeconds(int64_t frameCounter, double fps) {
  if (!FrameCounterValid(frameCounter) || frameCounter <= 0 || !(fps > 0)) return 0;
  return static_cast<double>(frameCounter) / fps;
}

bool SeekPauseOver(int64_t nowMs, int64_t seekMs, double delaySec) {
  return nowMs - seekMs >= static_cast<int64_t>(delaySec * 1000);
}

bool PauseTooLong(int pauseDelaySec, double pausedSeconds) {
  return pauseDelaySec > 0 && pauseDelaySec < pausedSeconds;
}

bool WaitTickGap::Tick(int64_t nowLocalMs) {
  // A mark of 0 means no earlier tick, so the first tick is never a gap.
  const bool gap = markMs_ != 0 && (nowLocalMs < markMs_ || nowLocalMs - markMs_ > kWaitTickGapMs);
  markMs_ = nowLocalMs;
  return gap;
}

bool WaitAfterSleep(Clock& clock, PumpedWaiter& pump, LoadSampler& load, const bool& sleeping, int limitMs,
                    WakeSignal& signal) {
  const int64_t deadline = clock.MonotonicMs() + limitMs;
  signal.Start();
  while (!sleeping && clock.MonotonicMs() < deadline) {
    if (signal.Arrived()) return true;
    pump.PumpedWait(kWakeWaitStepMs);
    load.TakeSample();
  }
  return false;
}

}  // namespace zir
