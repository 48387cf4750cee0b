// The frame-rate monitor of the playing video: every Timer3 tick it reads the decoder's rate, averages ten
// readings, notices a real change of the rate (or a variable-rate episode, "FalseVFR"), and tells the
// watcher when the video must be set up again for the rate that now holds.
#pragma once
#include <cstdint>
#include <string>

#include "app/log.h"
#include "common/translate.h"
#include "media/video_session.h"
#include "platform/clock.h"

namespace zir {

// What one tick hands the monitor.
struct RateTick {
  double reading = 0;         // the decoder's rate query / 1000
  double deltaFps = 0;        // `deltaFPS`: the tolerance of a change (0 or less: the monitor is off)
  bool frameDoubling = false; // `EFrameDoubling`
  double indexA = 0;          // the performance index's current sample: decoder and script
  double indexB = 0;
  // The first figure of the video's playback statistics: the seconds played (PlayedSeconds). The
  // soft-telecine correction waits for more than one; 0 leaves the factor alone.
  double playStatistic = 0;
};

// What the watcher does after the tick.
struct RateStep {
  bool rateChanged = false;    // the averaged rate is new: the tray hint shows it
  bool warnDoubling = false;   // show "variable frame rate, emergency doubling is on"
  bool warnVariable = false;   // show the recommendation to switch emergency doubling on
  bool clearOsd = false;       // the decoder's on-screen text goes (command 29)
  bool reapply = false;        // the rate that matters changed: choose and set up again
  std::string osdText;         // the warning's text, translated
};

class FrameRateMonitor {
 public:
  virtual ~FrameRateMonitor() = default;
  // The FalseVFR note goes to the log (the video is over or set up again).
  virtual void CloseRecord() = 0;
  // One Timer3 tick of a playing video.
  virtual RateStep Step(VideoSession& s, const RateTick& t) = 0;
  // A seek: the change in progress is forgotten and the averaging starts afresh.
  virtual void ClearPending() = 0;
  virtual void ClearAveraging() = 0;
  // The completed window led to no new set-up: the rate holds.
  virtual void MarkSteady() = 0;
  // A change of the rate was seen during this video's playback (the profile choice weighs it).
  virtual bool RateChanged() const = 0;
  // The video is over: the next one starts without a change seen.
  virtual void VideoOver() = 0;
};

// Without a rate monitor (the tests, a part left out): no record, no change.
class NullFrameRateMonitor : public FrameRateMonitor {
 public:
  void CloseRecord() override {}
  RateStep Step(VideoSession&, const RateTick&) override { return {}; }
  void ClearPending() override {}
  void ClearAveraging() override {}
  void MarkSteady() override {}
  bool RateChanged() const override { return false; }
  void VideoOver() override {}
};

// The soft-telecine test over the performance index (decoder A, script B): 0.8 or 1.2 when the material
// qualifies for that factor, 0 when it does not.
double SoftTelecineFactor(double a, double b, double currentFactor);

class RateMonitor : public FrameRateMonitor {
 public:
  RateMonitor(Log& log, Clock& clock, const Translator& tr) : log_(log), clock_(clock), tr_(tr) {}

  void CloseRecord() override;
  RateStep Step(VideoSession& s, const RateTick& t) override;
  void ClearPending() override { pending_ = false; }
  void ClearAveraging() override;
  void MarkSteady() override { steady_ = true; }
  bool RateChanged() const override { return sawChange_; }
  void VideoOver() override { sawChange_ = false; }

  // For the tests: the state of the episode.
  int Direction() const { return direction_; }
  int Counter() const { return counter_; }
  bool Pending() const { return pending_; }
  bool Steady() const { return steady_; }
  const std::string& Note() const { return note_; }

 private:
  std::string T(const char* ru) const { return tr_.Tr(ru); }
  void ChangeTest(VideoSession& s, const RateTick& t, RateStep& out);

  Log& log_;
  Clock& clock_;
  const Translator& tr_;
  double last_ = 0;
  double windowSum_ = 0;
  int windowCount_ = 0;
  bool pending_ = false;
  int counter_ = 0;
  int direction_ = 0;
  double lastChangeMs_ = 0;
  bool changeRecorded_ = false;
  bool steady_ = false;
  bool sawChange_ = false;
  std::string note_;
};

}  // namespace zir
