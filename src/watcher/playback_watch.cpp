#include "watcher/playback_watch.h"

#include <cstdio>

#include "common/codepage.h"
#include "common/text.h"
#include "playerlink/pipe_record.h"

namespace zir {

namespace {

std::string ClockText(int64_t seconds) {
  if (seconds < 0) return "--:--:--";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return buf;
}

// The first tick after a sleep waits for the video to move again.
class FrameCounterMoves : public WakeSignal {
 public:
  explicit FrameCounterMoves(DecoderLink& link) : link_(link) {}
  void Start() override { before_ = link_.GetParam(ffparam::kFrameCounter); }
  bool Arrived() override { return link_.GetParam(ffparam::kFrameCounter) != before_; }

 private:
  DecoderLink& link_;
  int64_t before_ = 0;
};

}  // namespace

void PlaybackWatch::OnWatchTick() {
  DecoderLink& link = c_.link;
  WatchMarks& marks = c_.marks;
  FrameCounterMoves wake(link);
  c_.WaitAfterSleep(wake, "Это первый выход из паузы ffdShow после спящего режима");
  TakeEngineReports();
  // Timer2 stopped guarding the video: the watch stops with it.
  if (!c_.timer2.Enabled()) {
    c_.timer3.SetEnabled(false);
    c_.ports.load->Restart();
    return;
  }
  if (!link.Alive()) {
    c_.moves.ReturnToWaiting();
    return;
  }
  // The decoder's rate, while the smoothing it was set up for runs.
  if (!marks.suspended && !marks.paused && !marks.seeking && !marks.failed && setUp_.DeltaFps() > 0 && WatchRate())
    return;
  if (ReadBack()) return;
  const int64_t now = c_.clock.MonotonicMs();
  const int64_t value = link.GetParam(ffparam::kFrameCounter);
  // A decoder that went away during this tick answered nothing: that is the end of the video, not a seek.
  if (!link.Alive()) {
    c_.moves.ReturnToWaiting();
    return;
  }
  const bool valid = FrameCounterValid(value);
  WatchFrameCounter(now, value, valid);
  // The ZIR index found the video too slow for its set-up: it is set up again lighter, and what the old
  // script reports no longer counts.
  if (setUpLighter_) {
    setUpLighter_ = false;
    c_.moves.StopWatching();
    return;
  }
  // A long pause, or another player that plays, gives the decoder its plain source back.
  if (marks.paused) {
    const bool longPause = PauseTooLong(setUp_.PauseDelaySec(), c_.ports.load->RunningPeriodSeconds());
    if (longPause || (c_.cfg.multiPlayersSupport && link.SecondPlayerProbe())) {
      link.ReopenTrick();
      link.ForgetCurrent();
      marks.frameSample = -1;
      return;
    }
  }
  marks.frameSample = valid ? value : marks.frameSample;
  marks.frameSampleMs = now;
}

void PlaybackWatch::WatchFrameCounter(int64_t now, int64_t value, bool valid) {
  WatchMarks& marks = c_.marks;
  // A load sample about once a second, between the seeks.
  const auto sampleLoad = [&] {
    if (now - marks.lastLoadSampleMs < 950) return;
    marks.lastLoadSampleMs = now;
    c_.ports.load->TakeSample();
  };
  if (!valid || marks.frameSample < 0) {
    sampleLoad();
    return;
  }
  switch (SeekOf(marks.frameSample, value, now - marks.frameSampleMs)) {
    case SeekKind::Back: OnSeek("перемотка назад"); break;
    case SeekKind::Forward: OnSeek("перемотка вперед"); break;
    case SeekKind::None: sampleLoad(); break;
  }
  if (marks.seeking && !marks.suspended && SeekPauseOver(now, seekMs_, StopSmoothDelaySec())) {
    marks.seeking = false;
    setUp_.SmoothingOn();
    c_.ports.load->Restart();
    c_.moves.RefreshTrayStatus();
    if (!marks.paused) c_.Osd(c_.status.StatusText(), OsdKind::Running);
  }
}

double PlaybackWatch::StopSmoothDelaySec() { return ReadDecimal(c_.settings, setting::StopSmoothDelayOnRewind); }

void PlaybackWatch::OnSeek(const char* direction) {
  WatchMarks& marks = c_.marks;
  c_.ports.load->Restart();
  ports_.rateMonitor->ClearPending();
  if (!marks.suspended) {
    const int64_t position = c_.link.Position();
    const int64_t duration = c_.link.GetParam(ffparam::kDuration);
    c_.log.Line("===== " + T(direction) + " " + ClockText(position) + " / " + ClockText(duration > 0 ? duration : -1));
    marks.failed = false;
    const double delay = StopSmoothDelaySec();
    if (delay == 0) {
      setUp_.IssueMain();
    } else if (delay > 0) {
      seekMs_ = c_.clock.MonotonicMs();
      if (!marks.seeking) {
        marks.seeking = true;
        setUp_.SmoothingOff();
        c_.moves.RefreshTrayStatus();
        if (!marks.paused) c_.Osd(c_.status.StatusText(), OsdKind::Error);
      }
    }
  }
  ports_.rateMonitor->ClearAveraging();
  marks.lastLoadSampleMs = c_.clock.MonotonicMs();
}

void PlaybackWatch::TakeEngineReports() {
  const EngineReports r = ports_.pipe->ReadReports();
  if (r.frames.empty() && r.crops.empty()) return;
  VideoSession& session = c_.session;
  if (ports_.crop->TakeEngineReports(r.frames, r.crops, c_.marks.seeking, session)) {
    ports_.pipe->Send(pipecmd::kCropAccepted, {});
    setUp_.ReapplyCrop();
    return;
  }
  // The progress of a crop still being measured animates the tray.
  if (r.frames.empty() || !session.autoCrop.IsMeasuring()) return;
  const int progress = session.autoCrop.Progress();
  // The engine reports many times a second; each change of the tray icon costs the shell a redraw, so the
  // animation moves at most every kCropFrameMs (the picture that ends it is set at once, elsewhere).
  const int64_t now = c_.clock.MonotonicMs();
  if (now - cropFrameMs_ >= kCropFrameMs) {
    cropFrameMs_ = now;
    c_.status.SetTray(tray::kConfiguring + progress / 2 % 3, T(watchtext::kPlaying));
  }
  if (progress < 7) c_.Osd(c_.status.StatusText(), OsdKind::Running);
}

bool PlaybackWatch::WatchRate() {
  RateTick t;
  t.reading = static_cast<double>(c_.link.FrameRateX1000()) / 1000;
  t.deltaFps = setUp_.DeltaFps();
  // The tray menu toggles the switch while a video plays; once per averaging window is soon enough.
  if (rateTicks_++ % 10 == 0) frameDoubling_ = ReadBool(c_.settings, setting::EFrameDoubling);
  t.frameDoubling = frameDoubling_;
  t.indexA = c_.ports.load->IndexA();
  t.indexB = c_.ports.load->IndexB();
  // The counter as this watch last read it: no extra question to the decoder on the tick.
  t.playStatistic = PlayedSeconds(c_.marks.frameSample, c_.session.media.FPS);
  const RateStep step = ports_.rateMonitor->Step(c_.session, t);
  if (step.rateChanged) c_.ports.view->RefreshTrayText();
  if (step.warnDoubling || step.warnVariable) c_.Osd(step.osdText, OsdKind::Plain);
  if (step.clearOsd) c_.ports.view->HideOsd();
  if (!step.reapply) return false;
  return setUp_.ReapplyRate();
}

// The reports the "play" command and the wrapper leave in the Logs folder.
bool PlaybackWatch::TakeScriptReports() {
  const std::string& root = c_.cfg.folders.settingsRoot;
  WatchMarks& marks = c_.marks;
  // The "play" command's own failure.
  if (auto wsf = TakeResultFile(c_.fs, root + kWsfErrorFile); wsf && !wsf->empty()) {
    marks.failed = true;
    c_.moves.RefreshTrayStatus();
    c_.Osd(c_.status.StatusText(), OsdKind::Error);
    const std::string text = AnsiToUtf8(*wsf, c_.cfg.oemCodePage);
    c_.status.Ask(T(watchtext::kFailed) + "! " + T("Ошибка скрипта") + ":" + "\r\n" + text,
                  mb::kOk | mb::kIconExclamation, false);
  }
  // The script's error, caught by the wrapper.
  if (auto avs = TakeResultFile(c_.fs, root + kAvsErrorFile)) {
    const std::string text = AnsiToUtf8(*avs);
    switch (ClassifyAvsError(text)) {
      case AvsErrorKind::GpuOutOfMemory: {
        c_.log.Line(T("Обработана ошибка скрипта: нехватка видеопамяти. GPU-ускорение отключено") + "\r\n" + text);
        const int64_t current = ReadInt(c_.settings, setting::zir_libflowgpu);
        WriteSetting(c_.settings, setting::zir_libflowgpu, gpu_.SwitchOff(current));
        c_.ports.view->RefreshMenuSwitches();
        ports_.light->WriteHardwareSection();
        c_.moves.StopWatching();
        const std::string status = T("GPU-ускорение (OpenCL)") + ": " + T("Выкл.");
        if (c_.link.Alive()) c_.Osd(status, OsdKind::Plain);
        return true;
      }
      case AvsErrorKind::ScriptError:
        if (!marks.failed) {
          marks.failed = true;
          c_.moves.RefreshTrayStatus();
          c_.Osd(T("Ошибка скрипта") + "\r\n" + c_.status.StatusText(), OsdKind::Error);
          c_.ports.load->Restart();
          c_.ports.view->RefreshTrayText();
        }
        break;
      case AvsErrorKind::FrameSizeNote:
        c_.log.Line(text);
        break;
    }
  }
  return false;
}

bool PlaybackWatch::ReadBack() {
  const std::string& root = c_.cfg.folders.settingsRoot;
  if (results_.LookNow(root + "Logs", c_.clock.MonotonicMs()) && TakeScriptReports()) return true;
  // The sample aspect, once per decoder window.
  const std::string sarPath = root + kSarFile;
  MediaInfo& m = c_.session.media;
  if (m.measuredWindow != c_.link.CurrentWindow() && setUp_.WaitForNonEmptyFile(sarPath)) {
    std::string bytes;
    c_.fs.ReadFile(sarPath, bytes);
    const SarReading sar = ParseSarFile(bytes);
    const double old = m.sarValue;
    m.sarText = sar.text;
    m.sarValue = sar.value;
    m.measuredWindow = c_.link.CurrentWindow();
    ports_.crop->Detect(c_.session);
    if (SarChanged(old, sar.value)) {
      // The report of the video shows the aspect that made its set-up start over.
      setUp_.WriteVideoReport();
      c_.moves.ReturnToWaiting();
      return true;
    }
  }
  return false;
}

void PlaybackWatch::EndVideoRecord() {
  setUpLighter_ = false;
  ports_.rateMonitor->CloseRecord();
}

void PlaybackWatch::VideoOver() { ports_.rateMonitor->VideoOver(); }

void PlaybackWatch::UndoGpuFallback() {
  if (auto undo = gpu_.TakeUndo()) {
    WriteSetting(c_.settings, setting::zir_libflowgpu, *undo);
    c_.ports.view->RefreshMenuSwitches();
    ports_.light->WriteHardwareSection();
  }
}

}  // namespace zir
