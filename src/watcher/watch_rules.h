// The rules the watcher's timers apply, apart from the timers: how long a new video waits before it is
// set up, what in the decoder's frame counter is a seek, and how long the first tick after a sleep waits
// for the decoder. Portable and free of state, so each is tested on its own.
#pragma once
#include <cstdint>

#include "common/pumped_wait.h"
#include "performance/load_sampler.h"
#include "platform/clock.h"

namespace zir {

// ---- The start delay ------------------------------------------------------------------------------------

// After a required library failed to load the next video waits at least this long: the user has time to
// read the message before the set-up covers it.
constexpr int kStartDelayAfterLibraryFailureMs = 5001;

// The delay the next video waits, from DelayOnPlayStart (ms) and whether a library failed to load.
int StartDelayTarget(int settingMs, bool libraryFailed);

// One tick of the waiting timer with a live decoder: the delay still runs (the time waited grows by the
// tick), or it is over (the time waited starts again from zero for the next video).
struct StartDelayTick {
  bool over = false;
  int waitedMs = 0;
};
StartDelayTick NextStartDelayTick(int waitedMs, int targetMs, int tickMs);

// ---- Seeks in the frame counter ----------------------------------------------------------------------------

// A counter beyond 24 hours at 60 frames a second is not a position but a decoder's garbage.
constexpr int64_t kLargestFrameCounter = 5184000;
// Faster than this the counter did not play forward, it jumped.
constexpr double kSeekForwardFps = 1000;

bool FrameCounterValid(int64_t value);

enum class SeekKind { None, Back, Forward };
// The move of the frame counter from `previous` to `value` in `elapsedMs`. A step back of up to two
// frames is the decoder's own jitter, not a seek.
SeekKind SeekOf(int64_t previous, int64_t value, int64_t elapsedMs);

// The playback figure the rate monitor's soft-telecine correction asks for: the seconds the decoder has
// played of this video, its frame counter over the video's rate (0 while either is unknown or invalid).
double PlayedSeconds(int64_t frameCounter, double fps);

// Smoothing switched off for a seek comes back once the counter has run `delaySec` without another seek.
bool SeekPauseOver(int64_t nowMs, int64_t seekMs, double delaySec);

// A pause longer than DisableSmoothnessOnPauseDelay (seconds; 0 never) gives the decoder its plain source.
bool PauseTooLong(int pauseDelaySec, double pausedSeconds);

// ---- Gaps in the waiting timer ---------------------------------------------------------------------------

// A gap longer than this between two ticks of the waiting timer while it ran is a sleep.
constexpr int64_t kWaitTickGapMs = 10000;

// Whether the time since the waiting timer last ran was a sleep or a clock change (which run the periodic
// update check). Only a time the timer ran counts: while it is off (a video plays, a set-up runs) its ticks
// stop without any sleep, so the other timers' ticks and the end of a set-up move the mark on.
class WaitTickGap {
 public:
  // A tick of the waiting timer: true when the clock went back or more than kWaitTickGapMs passed since
  // the mark. The tick becomes the mark.
  bool Tick(int64_t nowLocalMs);
  // The waiting timer does not run now (or has just been given its interval again): no gap up to now.
  void Off(int64_t nowLocalMs) { markMs_ = nowLocalMs; }

 private:
  int64_t markMs_ = 0;  // 0: no tick yet
};

// ---- The wait after a sleep ------------------------------------------------------------------------------

// What the first tick after a sleep waits for (a decoder that answers, a frame counter that moves).
class WakeSignal {
 public:
  virtual ~WakeSignal() = default;
  // Once, before the wait: what the signal compares with later.
  virtual void Start() {}
  virtual bool Arrived() = 0;
};

constexpr int kWakeWaitStepMs = 500;

// Waits in pumped steps of kWakeWaitStepMs, taking a load sample after each, until the signal arrives,
// the computer goes to sleep again (`sleeping`, which the power messages the pump delivers set) or
// `limitMs` have passed. True when the signal arrived.
bool WaitAfterSleep(Clock& clock, PumpedWaiter& pump, LoadSampler& load, const bool& sleeping, int limitMs,
                    WakeSignal& signal);

}  // namespace zir
