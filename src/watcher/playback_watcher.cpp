#include "watcher/playback_watcher.h"

namespace zir {

namespace {
constexpr int kWaitTickMs = 500;
constexpr int64_t kWaitingLoadSampleMs = 1000;

// The first waiting tick after a sleep waits for a decoder that answers again.
class DecoderAnswers : public WakeSignal {
 public:
  explicit DecoderAnswers(DecoderLink& link) : link_(link) {}
  bool Arrived() override { return link_.PlayerSearch() == DecoderSearch::Found; }

 private:
  DecoderLink& link_;
};
}  // namespace

using namespace watchtext;

PlaybackWatcher::PlaybackWatcher(DecoderLink& link, Timer& timer1, Timer& timer2, Timer& timer3, MessagePump& pump,
                                 FileSystem& fs, Clock& clock, Log& log, Reporter& reporter, SettingsFiles& settings,
                                 const Translator& tr, CurrentProfile& profile, const WatcherConfig& config,
                                 const WatcherPorts& ports)
    : t1_(timer1), t2_(timer2), t3_(timer3), cfg_(config), ports_(ports),
      status_(link, reporter, settings, tr, cfg_, session_, marks_, ports_.shared, {&timer1, &timer2, &timer3}),
      c_{link, timer1, timer2, timer3, pump, fs, clock, log, settings, cfg_, ports_.shared, session_, marks_, status_,
         *this},
      setUp_(c_, tr, profile, ports_.setUp), guard_(c_, setUp_, ports_.guard), watch_(c_, setUp_, ports_.watch) {}

void PlaybackWatcher::OnTimer(int id) {
  if (id == 1) OnWaitTick();
  else if (id == 2) OnGuardTick();
  else if (id == 3) OnWatchTick();
}

void PlaybackWatcher::ApplyTimers(const StateTimers& t) {
  if (t.timer1 != TimerRun::Keep) t1_.SetEnabled(t.timer1 == TimerRun::On);
  if (t.timer2 != TimerRun::Keep) t2_.SetEnabled(t.timer2 == TimerRun::On);
  if (t.timer3 != TimerRun::Keep) t3_.SetEnabled(t.timer3 == TimerRun::On);
}

void PlaybackWatcher::Enter(WatchState s) {
  if (s == WatchState::Suspended && machine_.State() != WatchState::Suspended) suspendedFrom_ = machine_.State();
  if (machine_.MoveTo(s)) ApplyTimers(TimersOf(s));
}

bool PlaybackWatcher::WaitingSide() const {
  const WatchState s = machine_.State() == WatchState::Suspended ? suspendedFrom_ : machine_.State();
  return TimersOf(s).timer2 != TimerRun::On;
}

void PlaybackWatcher::RetryOnNextWaitTick() {
  if (machine_.State() == WatchState::Configuring) Enter(WatchState::Waiting);
  else t1_.SetEnabled(true);
}

void PlaybackWatcher::WaitForPlayerToGo() {
  suspendedFrom_ = WatchState::Waiting;
  t1_.SetEnabled(true);
}

void PlaybackWatcher::ResetToIdle() {
  delayWaitedMs_ = 0;
  marks_.frameSample = -1;
  marks_.frameUnchanged = false;
  marks_.paused = marks_.seeking = marks_.failed = marks_.refused = marks_.autoResume = false;
  session_.configuredWindow = 0;
  // Start-up is not over: the state is recorded, the timers wait for the end of start-up.
  machine_.MoveTo(marks_.suspended ? WatchState::Suspended : WatchState::Waiting);
}

int PlaybackWatcher::StartDelayTarget() {
  return zir::StartDelayTarget(static_cast<int>(ReadInt(c_.settings, setting::DelayOnPlayStart)), libraryFailureDelay_);
}

// ---- What the player link reports ---------------------------------------------------------------------

void PlaybackWatcher::DecoderGone() {
  // The marks of a playing video mean nothing without its decoder, and a crop still being measured for
  // it is dropped rather than published half-done.
  marks_.paused = marks_.seeking = marks_.failed = false;
  if (session_.autoCrop.IsMeasuring()) session_.autoCrop.Clear();
  session_.ForgetLighterSetUp();
}

void PlaybackWatcher::RefusedPlayerGone() {
  ports_.shared.load->Restart();
  const std::string text = T(marks_.suspended ? kSuspended : kWaiting);
  status_.SetTray(marks_.suspended ? tray::kStopped : tray::kWaiting, text);
  c_.log.Line("===== " + text);
  c_.log.ResetInterval();
}

void PlaybackWatcher::PlayerAccepted(const std::string& playerFolder) {
  const std::string failure = ports_.waiting.environment->CheckAvisynthLocation(playerFolder);
  if (failure.empty()) return;
  status_.Osd(failure, OsdKind::Error);
  MarkLibraryLoadFailure();
}

// ---- Timer1: waiting and the start delay --------------------------------------------------------------

void PlaybackWatcher::OnWaitTick() {
  DecoderLink& link = c_.link;
  DecoderAnswers wake(link);
  c_.WaitAfterSleep(wake, "Это первое воспроизведение с ffdShow после спящего режима");
  // The stop that the refresh-rate question made ends with its player.
  const bool alive = link.Alive();
  if (!alive && marks_.autoResume) {
    marks_.autoResume = false;
    marks_.suspended = false;
    ports_.shared.view->SuspendChecked(false);
    Enter(WatchState::Waiting);
  }
  // A refused video is forgotten once its player has gone.
  if (!alive && marks_.refused) {
    marks_.refused = false;
    Enter(WatchState::Waiting);
  }
  // A paused or stopped decoder is not set up.
  marks_.frameUnchanged = alive && c_.StallTest();
  if (!marks_.refused && !marks_.closing && !marks_.suspended && !marks_.frameUnchanged) {
    DecoderSearch found = DecoderSearch::Found;
    if (!alive) {
      found = link.PlayerSearch();
      // The first sample of a new decoder's frame counter, so that a measurement can tell a standing video.
      if (found == DecoderSearch::Found) c_.StallTest();
    }
    if (found != DecoderSearch::Found) {
      NoDecoderWindow();
    } else {
      const StartDelayTick delay = NextStartDelayTick(delayWaitedMs_, StartDelayTarget(), kWaitTickMs);
      delayWaitedMs_ = delay.waitedMs;
      if (!delay.over) {
        Enter(WatchState::Delaying);
      } else {
        libraryFailureDelay_ = false;
        setUp_.Run();
        // The set-up ran with the timers off, for as long as it took: no sleep.
        waitGap_.Off(c_.clock.LocalMs());
        return;
      }
    }
  }
  // Another player plays while this one stands still: it takes over.
  if (marks_.frameUnchanged && cfg_.multiPlayersSupport && link.SecondPlayerProbe()) SecondPlayerTakesOver();
  // A clock jump or a long gap while the timer ran (a sleep) also triggers the periodic update check.
  if (waitGap_.Tick(c_.clock.LocalMs())) ports_.waiting.updates->Periodic();
  if (c_.clock.MonotonicMs() - marks_.lastLoadSampleMs >= kWaitingLoadSampleMs) {
    marks_.lastLoadSampleMs = c_.clock.MonotonicMs();
    ports_.shared.load->TakeSample();
  }
}

void PlaybackWatcher::SecondPlayerTakesOver() {
  // The standing decoder gets its plain source back and is forgotten.
  c_.link.ReopenTrick();
  c_.link.ForgetCurrent();
  marks_.frameSample = -1;
  ports_.waiting.ffdshow->RemoteSetup();
  ReturnToWaiting();
}

void PlaybackWatcher::NoDecoderWindow() {
  delayWaitedMs_ = 0;  // a new player gets the whole delay
  guard_.OpenedPlayerWithoutDecoder(kWaitTickMs);
  status_.SetTray(tray::kWaiting, T(kWaiting));
  setUp_.NoDecoder();
  if (!marks_.suspended) Enter(WatchState::Waiting);
}

// ---- Messages of the main form ------------------------------------------------------------------------

void PlaybackWatcher::OnSuspend() {
  marks_.sleeping = true;
  c_.log.Line("===== " + T("Обнаружен переход в спящий режим") + "\r\n");
  c_.log.ResetInterval();
}

void PlaybackWatcher::OnResume() {
  // Also without a suspend before it: the timers check the clock again either way.
  marks_.sleeping = false;
  marks_.resumedFromSleep = true;
  c_.log.Line("===== " + T("Обнаружен выход из спящего режима"));
  ports_.shared.load->Restart();
}

void PlaybackWatcher::OnDisplayChange() {
  c_.log.Line(T("Обнаружена смена режима монитора"));
  ports_.waiting.monitors->Enumerate();
  c_.log.ResetInterval();
  ports_.setUp.profileWindows->PlaceAgain();
  // The playing video is set up again for the new mode.
  if (c_.link.Alive() && !marks_.suspended) {
    marks_.frameSample = -1;
    ports_.waiting.ffdshow->RemoteSetup();
    ReturnToWaiting();
  }
}

void PlaybackWatcher::CropModeChanged() {
  if (machine_.State() != WatchState::Playing) return;
  setUp_.CropModeChanged();
}

void PlaybackWatcher::SetUpAgain() {
  if (setUp_.Running()) {
    setUp_.AskAgain();
    return;
  }
  if (c_.link.Alive() && !marks_.suspended) StopWatching();
}

bool PlaybackWatcher::ReloadScript() {
  if (machine_.State() != WatchState::Playing || marks_.suspended || !c_.link.Alive()) return false;
  setUp_.IssueMain();
  return true;
}

void PlaybackWatcher::PlaybackTooSlow() {
  if (machine_.State() != WatchState::Playing || marks_.suspended) return;
  // Timer3 sets the video up again once the sample is over, by the same path as a profile picked from
  // the menu.
  if (setUp_.TakeLighterStep()) watch_.SetUpLighterOnNextTick();
}

// ---- The moves back to waiting, suspending and resuming ---------------------------------------------------

void PlaybackWatcher::StopWatching() {
  if (!c_.link.Alive()) {
    ReturnToWaiting();
    RefreshTrayStatus();
    return;
  }
  // The decoder stays the current one: it is set up again on Timer1's next tick, and the return to waiting
  // still knows that the video is not over (the GPU fall-back waits for that).
  marks_.frameSample = -1;
  ports_.waiting.ffdshow->RemoteSetup();
  ReturnToWaiting();
  RefreshTrayStatus();
  ports_.shared.load->Restart();
}

void PlaybackWatcher::ReturnToWaiting() {
  const bool alive = c_.link.Alive();
  if (marks_.suspended && alive) return;
  watch_.EndVideoRecord();
  c_.log.Line("RefreshZIR");
  ports_.waiting.ffdshow->RemoteSetup();
  ports_.shared.load->ResetMeasuring();
  ports_.shared.load->Restart();
  // Waiting's timers, also when the manager stays suspended: Timer1 watches for the next video.
  ApplyTimers(TimersOf(WatchState::Waiting));
  delayWaitedMs_ = 0;
  const std::string text = T(marks_.suspended ? kSuspended : kWaiting);
  status_.SetTray(marks_.suspended ? tray::kStopped : tray::kWaiting, text);
  if (marks_.suspended) suspendedFrom_ = WatchState::Waiting;
  machine_.MoveTo(marks_.suspended ? WatchState::Suspended : WatchState::Waiting);
  if (!alive) {
    watch_.VideoOver();
    c_.log.Line("===== " + text + "\r\n");
    c_.log.ResetInterval();
    watch_.UndoGpuFallback();
  }
}

void PlaybackWatcher::SetSuspended(bool on) {
  if (on == marks_.suspended) return;
  DecoderLink& link = c_.link;
  if (on) {
    suspendedWindow_ = link.CurrentWindow();
    link.ReopenTrick();
    c_.pump.PumpedWait(100);
    setUp_.SmoothingOff();
    ports_.shared.load->Reset();
    marks_.suspended = true;
    Enter(WatchState::Suspended);
    status_.SetTray(tray::kStopped, T(kSuspended));
    status_.Osd(T(kSuspended), OsdKind::Error);
    return;
  }
  marks_.suspended = false;
  c_.log.Line(T("Работа ZIR возобновлена"));
  if (!link.Alive() || link.CurrentWindow() != suspendedWindow_) {
    ReturnToWaiting();
    return;
  }
  setUp_.IssueMain();
  setUp_.SmoothingOn();
  if (WaitingSide()) {
    Enter(WatchState::Waiting);
    status_.SetTray(tray::kWaiting, T(kWaiting));
  } else {
    Enter(WatchState::Playing);
    status_.SetTray(tray::kPlaying, T(kPlaying));
  }
}

void PlaybackWatcher::EnterStopped() {
  if (!marks_.suspended) suspendedWindow_ = c_.link.CurrentWindow();
  marks_.suspended = true;
  Enter(WatchState::Suspended);
  status_.SetTray(tray::kStopped, T(kSuspended));
}

}  // namespace zir
