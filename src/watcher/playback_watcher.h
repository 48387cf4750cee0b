// The playback watcher: the state machine over the three timers of the main form. Timer1 waits for a
// decoder and lets the start delay pass, then the video set-up runs; Timer2 guards the playing video and
// Timer3 watches it. The watcher records the state, switches the timers as the state's row of the table
// says, and makes the moves between the states; the set-up, the guard and the watch each reach the
// subsystems they use through their own ports. Everything runs on the GUI thread; the waits pump messages
// with the three timers off, so no handler re-enters itself.
#pragma once
#include <cstdint>
#include <string>

#include "playerlink/decoder_events.h"
#include "watcher/watch_rules.h"
#include "watcher/watcher_ports.h"

namespace zir {

class PlaybackWatcher : public DecoderEvents, private WatchMoves {
 public:
  PlaybackWatcher(DecoderLink& link, Timer& timer1, Timer& timer2, Timer& timer3, MessagePump& pump, FileSystem& fs,
                  Clock& clock, Log& log, Reporter& reporter, SettingsFiles& settings, const Translator& tr,
                  CurrentProfile& profile, const WatcherConfig& config, const WatcherPorts& ports = {});

  // The main form's timer message: 1 waits, 2 guards, 3 watches.
  void OnTimer(int id);
  void OnWaitTick();
  void OnGuardTick() {
    WaitTimerOffMark();
    guard_.OnGuardTick();
  }
  void OnWatchTick() {
    WaitTimerOffMark();
    watch_.OnWatchTick();
  }

  // Start-up: idle values, then (at the end of start-up) waiting.
  void ResetToIdle();
  // "RefreshZIR": back to waiting for the next video.
  void ReturnToWaiting() override;
  // The video is over (or must be set up again).
  void StopWatching() override;
  void SetSuspended(bool on) override;
  bool Suspended() const { return marks_.suspended; }
  // The exit's temporarily-stopped state: the flag, the state and the tray, the decoder left alone.
  void EnterStopped();
  void ForgetFrameSample() { marks_.frameSample = -1; }

  // A setting the set-up reads changed (a menu pick, a profile saved): the video is set up again with it,
  // at once, or when the set-up that is running now ends.
  void SetUpAgain();
  // The ZIR index warned: with AutoLighten on, the playing video is set up again one step lighter than
  // before (for the rest of this video; the profile file stays as it is).
  void PlaybackTooSlow();
  // Set by the performance sampler when the measured rate drops to 0.1 or below and rises again.
  void SetPaused(bool on) { marks_.paused = on; }
  // Power messages.
  void SetSleeping(bool on) { marks_.sleeping = on; }
  void SetResumedFromSleep() { marks_.resumedFromSleep = true; }
  // The main form's messages from outside the timers: sleep, wake-up and a new display mode.
  void OnSuspend();
  void OnResume();
  void OnDisplayChange();
  // A required library failed to load: the next start delay is at least kStartDelayAfterLibraryFailureMs.
  void MarkLibraryLoadFailure() { libraryFailureDelay_ = true; }
  void SetClosing() { marks_.closing = true; }
  // The manager opened a video itself and waits for its player (`window`).
  void ExpectOpenedVideo(uint64_t window) { guard_.ExpectOpenedVideo(window); }
  // The manual crop window opened or closed: the playing video's crop again, and MediaInfo.ini with it.
  void CropModeChanged();

  // DecoderEvents: what the player link reports.
  void DecoderGone() override;
  void RefusedPlayerGone() override;
  void PlayerFound() override { ports_.shared.load->Restart(); }
  void PlayerAccepted(const std::string& playerFolder) override;
  void ReClockInPlayer() override { ports_.waiting.reclock->ReadSpeeds(); }

  WatchState State() const override { return machine_.State(); }
  const WatchMachine& Machine() const { return machine_; }
  const VideoSession& Session() const { return session_; }
  bool Failed() const { return marks_.failed; }
  bool Seeking() const { return marks_.seeking; }
  int DisableSmoothnessOnPauseDelay() const { return setUp_.PauseDelaySec(); }

  // The memory guard: the decoder is given the main wrapper again, so that the player loads the
  // interpolation script afresh and the old one's memory goes. Only a video that plays smoothed: one the
  // user stopped, or one still being set up, is left as it is. True when the script was reloaded.
  bool ReloadScript();
  // Switching smoothing off and on in the current decoder.
  void SmoothingOff() { setUp_.SmoothingOff(); }
  void SmoothingOn() { setUp_.SmoothingOn(); }
  // The tray state from the marks (suspended, failed, seeking, frame counter, paused).
  void RefreshTrayStatus() override { status_.Refresh(WaitingSide()); }
  // The status the tray shows (and the screen repeats): the state text, with the rate conversion while
  // playing.
  std::string StatusText() const { return status_.StatusText(); }
  // Delay target for the next video, from DelayOnPlayStart and the library-failure marker.
  int StartDelayTarget();

 private:
  std::string T(const std::string& ru) const { return status_.T(ru); }
  // WatchMoves
  void Enter(WatchState s) override;
  void SecondPlayerTakesOver() override;
  void RetryOnNextWaitTick() override;
  void WaitForPlayerToGo() override;

  void ApplyTimers(const StateTimers& t);
  // True on the waiting half of the watcher (no Timer2: waiting, delaying, configuring, refused), for the
  // suspended state the half it was suspended from.
  bool WaitingSide() const;
  // A waiting tick that found no decoder.
  void NoDecoderWindow();
  // While Timer1 is off the time passes without its ticks: that is no sleep.
  void WaitTimerOffMark() {
    if (!t1_.Enabled()) waitGap_.Off(c_.clock.LocalMs());
  }

  Timer& t1_;
  Timer& t2_;
  Timer& t3_;
  WatcherConfig cfg_;
  WatcherPorts ports_;
  VideoSession session_;
  WatchMarks marks_;
  WatchStatus status_;
  WatchContext c_;
  WatchMachine machine_;
  WatchState suspendedFrom_ = WatchState::Waiting;
  VideoSetUp setUp_;
  PlaybackGuard guard_;
  PlaybackWatch watch_;
  int delayWaitedMs_ = 0;
  bool libraryFailureDelay_ = false;
  WaitTickGap waitGap_;
  uint64_t suspendedWindow_ = 0;
};

}  // namespace zir
