#include "watcher/playback_watcher.h"

#include <algorithm>

#include "common/codepage.h"
#include "common/text.h"
#include "profiles/engine_settings.h"

namespace zir {

namespace {
constexpr int kTimer1Ms = 500;
constexpr int kFrameCounter = 14;
constexpr int kResumeLoopStepMs = 500;
const char kWaitingText[] = "Ожидание появления ffdshow video";
const char kSuspendedText[] = "Работа ZIR временно остановлена";
const char kFailedText[] = "Повысить плавность не удалось";
const char kSeekingText[] = "Отключение плавности на перемотке";
const char kPlayerPausedText[] = "Плеер находится на паузе";
const char kConfiguringText[] = "Настройка плавного воспроизведения";
const char kPlayingText[] = "Воспроизведение";
}  // namespace

bool EnsurePrepareScript(FileSystem& fs, const Folders& folders) {
  const std::string target = folders.Avs() + "prepare.avs";
  if (fs.FileExists(target)) return true;
  if (!fs.DirExists(folders.Avs())) fs.CreateDir(folders.Avs());
  return fs.CopyFile(folders.Resources() + "AVS\\prepare.avs", target, true);
}

PlaybackWatcher::PlaybackWatcher(DecoderLink& link, Timer& timer1, Timer& timer2, Timer& timer3, MessagePump& pump,
                                 FileSystem& fs, Clock& clock, Log& log, Reporter& reporter, SettingsFiles& settings,
                                 const Translator& tr, CurrentProfile& profile, const WatcherConfig& config)
    : link_(link), t1_(timer1), t2_(timer2), t3_(timer3), pump_(pump), fs_(fs), clock_(clock), log_(log),
      reporter_(reporter), settings_(settings), tr_(tr), profile_(profile), cfg_(config),
      measurer_(link, fs, clock, log, config.folders.Temp()), wrapper_(link, config.folders.settingsRoot) {
  measurer_.SetLimits(cfg_.measureLimits);
}

PlaybackWatcher::TimersOff::TimersOff(PlaybackWatcher& w)
    : w(w), on1(w.t1_.Enabled()), on2(w.t2_.Enabled()), on3(w.t3_.Enabled()) {
  w.t1_.SetEnabled(false);
  w.t2_.SetEnabled(false);
  w.t3_.SetEnabled(false);
}

PlaybackWatcher::TimersOff::~TimersOff() {
  w.t1_.SetEnabled(on1);
  w.t2_.SetEnabled(on2);
  w.t3_.SetEnabled(on3);
}

void PlaybackWatcher::OnTimer(int id) {
  if (id == 1) Timer1Timer();
  else if (id == 2) Timer2Timer();
  else if (id == 3) Timer3Timer();
}

void PlaybackWatcher::PumpedWait(int ms) {
  TimersOff off(*this);
  const int64_t deadline = clock_.MonotonicMs() + ms;
  while (clock_.MonotonicMs() < deadline) {
    pump_.Sleep(1);
    pump_.ProcessMessages();
  }
}

int PlaybackWatcher::Ask(const std::string& text, unsigned flags, bool error) {
  // A box shown from a timer handler must not let the timers run that handler again behind it.
  TimersOff off(*this);
  return error ? reporter_.AskError(text, flags) : reporter_.AskWarning(text, flags);
}

void PlaybackWatcher::SetTray(int state, const std::string& text) {
  trayState_ = state;
  trayText_ = text;
  if (seams.setTrayState) seams.setTrayState(state, text);
}

static void Call(const std::function<void()>& f) {
  if (f) f();
}

bool PlaybackWatcher::StallTest() {
  const int64_t v = link_.GetParam(kFrameCounter);
  const bool stalled = v == frameSample_;
  frameSample_ = v;
  frameSampleMs_ = clock_.MonotonicMs();
  return stalled;
}

void PlaybackWatcher::ResetToIdle() {
  delayAccumulated_ = 0;
  frameSample_ = -1;
  frameUnchanged_ = false;
  paused_ = seeking_ = failed_ = refused64_ = autoResume_ = false;
  configuredWindow_ = 0;
  machine_.MoveTo(suspended_ ? WatchState::Suspended : WatchState::Waiting);
}

int PlaybackWatcher::StartDelayTarget() {
  const int setting = static_cast<int>(std::clamp<int64_t>(ParseIntLenient(settings_.Cascade("DelayOnPlayStart", "0")),
                                                           0, 24 * 3600 * 1000));
  return libraryFailureDelay_ ? std::max(setting, 5001) : setting;
}

// ---- Timer1: waiting, start delay, configuration ------------------------------------------------------

void PlaybackWatcher::Timer1Timer() {
  // 1. Back from sleep: wait (within a limit) until a decoder answers again.
  if (resumedFromSleep_) {
    const int64_t deadline = clock_.MonotonicMs() + cfg_.sleepResumeLoopMs;
    bool found = false;
    while (!sleeping_ && clock_.MonotonicMs() < deadline) {
      if (link_.PlayerSearch() == DecoderSearch::Found) {
        found = true;
        break;
      }
      PumpedWait(kResumeLoopStepMs);
      Call(seams.takeLoadSample);
    }
    if (found) log_.Line("===== Это первое воспроизведение с ffdShow после спящего режима");
    resumedFromSleep_ = false;
  }
  // 2. The stop that the refresh-rate question made ends with its player.
  const bool alive = link_.Alive();
  if (!alive && autoResume_) {
    autoResume_ = false;
    suspended_ = false;
    if (seams.setSuspendMenuCheck) seams.setSuspendMenuCheck(false);
    machine_.MoveTo(WatchState::Waiting);
  }
  // A refused 64-bit player is forgotten once it has gone.
  if (!alive && refused64_) {
    refused64_ = false;
    machine_.MoveTo(WatchState::Waiting);
  }
  // 3. A paused or stopped decoder is not configured.
  frameUnchanged_ = alive && StallTest();
  if (!refused64_ && !closing_ && !suspended_ && !frameUnchanged_) {
    // 4. The decoder to work with.
    DecoderSearch found = DecoderSearch::Found;
    if (!alive) {
      found = link_.PlayerSearch();
      // The first sample of a new decoder's frame counter, so that a measurement can tell a standing video.
      if (found == DecoderSearch::Found) StallTest();
    }
    if (found != DecoderSearch::Found) {
      NoDecoderWindow();  // 7.
    } else {
      // 5. Start delay.
      const int target = StartDelayTarget();
      if (delayAccumulated_ < target) {
        delayAccumulated_ += kTimer1Ms;
        machine_.MoveTo(WatchState::Delaying);
      } else {
        delayAccumulated_ = 0;
        libraryFailureDelay_ = false;
        Configure();  // 6.
        return;
      }
    }
  }
  // 8. Another player plays while this one stands still: it takes over.
  if (frameUnchanged_ && cfg_.multiPlayersSupport && link_.SecondPlayerProbe()) {
    link_.ReopenTrick();
    link_.ForgetCurrent();
    frameSample_ = -1;
    link_.RemoteSetup();
    ReturnToWaiting();
  }
  // 9. A clock jump or a long gap (sleep) also triggers the periodic update check.
  const int64_t now = clock_.LocalMs();
  if (lastTickLocalMs_ != 0 && (now < lastTickLocalMs_ || now - lastTickLocalMs_ > 10000))
    Call(seams.periodicUpdateCheck);
  lastTickLocalMs_ = now;
  // 10.
  if (clock_.MonotonicMs() - lastLoadSampleMs_ >= 1000) {
    lastLoadSampleMs_ = clock_.MonotonicMs();
    Call(seams.takeLoadSample);
  }
}

void PlaybackWatcher::NoDecoderWindow() {
  delayAccumulated_ = 0;  // a new player gets the whole delay
  if (openRequest_ && seams.windowExists && seams.windowExists(openWindow_)) {
    openWaitedMs_ += kTimer1Ms;
    if (openWaitedMs_ >= cfg_.exWaitMs) {
      if (seams.closeOpenedPlayer) seams.closeOpenedPlayer(openWindow_);
      openRequest_ = false;
      Ask(T("Превышено время ожидания открытия видео! Вероятно для Media Player Classic") + "\r\n" +
              T("не настроено воспроизведение видео через ffdshow. Настройте MPC и повторите попытку."),
          mb::kOk | mb::kIconExclamation, false);
    }
  }
  SetTray(tray::kWaiting, T(kWaitingText));
  Call(seams.redoStereoDetection);
  Call(seams.refreshProfileEditor);
  if (!suspended_) machine_.MoveTo(WatchState::Waiting);
}

void PlaybackWatcher::ExpectOpenedVideo(uint64_t window) {
  openRequest_ = true;
  openWindow_ = window;
  openWaitedMs_ = 0;
}

bool PlaybackWatcher::Measure() {
  const MeasureMethod method = ChooseMeasureMethod(ParseIntLenient(settings_.Cascade("VarChkDimAndFps", "1")),
                                                   seams.ffdshowVersion ? seams.ffdshowVersion() : "");
  wrapper_.SetRecordSar(method != MeasureMethod::Osd);
  MeasureResult r;
  {
    TimersOff off(*this);
    auto stalled = [this] { return StallTest(); };
    r = method == MeasureMethod::Osd ? measurer_.FromOsd(media_, *this, stalled)
                                     : measurer_.Grab(media_, *this, stalled);
  }
  if (r == MeasureResult::Paused) HandlePausedPlayer(method == MeasureMethod::Osd);
  if (r == MeasureResult::DecoderGone) ReturnToWaiting();
  if (method == MeasureMethod::Osd && r == MeasureResult::Ok) Call(seams.recomputeCropAndStereo);
  return r == MeasureResult::Ok;
}

void PlaybackWatcher::HandlePausedPlayer(bool showTray) {
  Call(seams.markPauseSample);
  if (showTray) SetTray(tray::kPlayerPaused, T(kPlayerPausedText));
  log_.Line("===== " + T(kPlayerPausedText) + "\r\n");
  RefreshTrayStatus();
  // Another decoder that plays takes over: this one gets its plain source back and is forgotten.
  if (cfg_.multiPlayersSupport && link_.SecondPlayerProbe()) {
    link_.ReopenTrick();
    link_.ForgetCurrent();
    frameSample_ = -1;
    link_.RemoteSetup();
    ReturnToWaiting();
  }
}

bool PlaybackWatcher::DeleteWithWait(const std::string& path) {
  fs_.DeleteFile(path);
  for (int waited = 0; fs_.FileExists(path); waited += 10) {
    if (waited >= cfg_.deleteWaitMs) {
      TimersOff off(*this);
      reporter_.ShowError(path + "\r\n" + T("Не удалось удалить файл"));
      return false;
    }
    PumpedWait(10);
    fs_.DeleteFile(path);
  }
  return true;
}

void PlaybackWatcher::Configure() {
  const std::string& root = cfg_.folders.settingsRoot;
  machine_.MoveTo(WatchState::Configuring);
  // 6.1
  Call(seams.clearMemoryGrowthMark);
  SmoothingOff();
  media_.fileName.clear();
  Call(seams.restartLoadSampler);
  // 6.2 Measuring; Timer1 retries on its next tick.
  if (!Measure() || media_.FPS == 0) {
    t1_.SetEnabled(true);
    if (machine_.State() == WatchState::Configuring) machine_.MoveTo(WatchState::Waiting);
    return;
  }
  // 6.3
  link_.SetOsdClearedMark();
  if (link_.PlayerIs64Bit() && !cfg_.x64Mode) {
    refused64_ = true;
    media_.ExAspect = 1.0;
    machine_.MoveTo(WatchState::Refused);
    RefreshTrayStatus();
    const std::string status = StatusText();
    if (seams.showOsd) seams.showOsd("x64 applications are not supported\r\n" + status, 3);
    Call(seams.restartLoadSampler);
    log_.Line("===== \r\nx64 applications are not supported\r\n" + status);
    log_.ResetInterval();
    Call(seams.refreshTrayText);
    return;
  }
  // 6.4 The script of the last video and its reports go.
  for (const char* name : {"AVS\\ffdShow.avs", kWsfErrorFile, kAvsErrorFile, kSarFile}) DeleteWithWait(root + name);
  // 6.5
  measurer_.EncodingProbe(*this);
  // 6.6
  const EngineSettings engine = ReadEngineSettings(settings_);
  wrapper_.Prepare(EngineSetupParams(engine, cfg_.logicalProcessors), engine.VDelay, seams.deinterlaceState);
  // 6.7
  log_.MarkNow();
  log_.Line("T1T: " + T("начало"));
  Call(seams.refreshMonitor);
  log_.Line("T1T: GetAllMediaParams");
  SetMediaFile(media_, link_.SourceFileName());
  Call(seams.fetchManualCrop);
  // 6.8
  if (link_.CurrentWindow() != configuredWindow_) {
    autoCropRequest_ = settings_.Settings().ReadBool("main", "AutoCrop", false);
    configuredWindow_ = link_.CurrentWindow();
    Call(seams.clearCropResult);
  }
  // 6.9
  t1_.SetEnabled(false);
  Call(seams.resetLoadSampler);
  // Without the crop module the whole frame is used: one view, nothing cropped.
  media_.viewWidth = media_.autoCropWidth = media_.CBHWidth = media_.Xish;
  media_.viewHeight = media_.autoCropHeight = media_.CBHHeight = media_.Yish;
  Call(seams.detectCropAndStereo);
  Call(seams.refreshManualCropWindow);
  // 6.10
  log_.Line("T1T: SettingsPrepare");
  Call(seams.applyCropAndStretch);
  frameSample_ = -1;
  Call(seams.resetLoadSampler);
  // 6.11
  const ProfileChoiceInput in = ChoiceInput();
  const ProfileChoiceResult choice = profile_.Prepare(in, ReadProfileChoiceSettings(settings_, cfg_.global));
  optProfile_ = choice.OptProfile;
  media_.num = choice.conversion.num;
  media_.den = choice.conversion.den;
  media_.frameorder = choice.conversion.frameorder;
  media_.Fres = choice.conversion.Fres;
  media_.monitorRateMode = choice.conversion.monitorRateMode;
  media_.ResWidth = choice.size.ResWidth > 0 ? choice.size.ResWidth : media_.CBHWidth;
  media_.ResHeight = choice.size.ResHeight > 0 ? choice.size.ResHeight : media_.CBHHeight;
  media_.previousFps = media_.initialFps = media_.FPS;
  media_.WithZuvadavovadWidth = media_.ResWidth;
  media_.WithZuvadavovadHeight = media_.ResHeight;
  media_.LightsZoom = 1;
  Call(seams.computeZuvadavovad);
  // 6.12
  if (seams.showOsd) seams.showOsd(T(kConfiguringText), 2);
  SetTray(tray::kConfiguring, T(kConfiguringText));
  std::string status = StatusText();
  if (seams.showOsd) seams.showOsd(status, 2);
  log_.Line("T1T: " + status);
  log_.ResetInterval();
  // 6.13
  WriteMediaInfoFile(fs_, cfg_.folders.Settings() + "MediaInfo.ini", media_, autoCrop_, optProfile_);
  if (!RefreshRateCheck() || suspended_) {
    t1_.SetEnabled(true);
    return;
  }
  // 6.14
  log_.Line("T1T: WriteAllMediaParamsToIni");
  if (seams.runPlayCommand) seams.runPlayCommand(PlayArguments());
  // 6.15
  if (!link_.Alive()) {
    t1_.SetEnabled(true);
    machine_.MoveTo(WatchState::Waiting);
    return;
  }
  // 6.16
  wrapper_.IssueMain();
  SetTray(tray::kPlaying, T(kPlayingText));
  paused_ = seeking_ = failed_ = false;
  // 6.17
  if (link_.GetParam(avsparam::kFilterOn) == 0) SmoothingOn();
  // 6.18
  machine_.MoveTo(WatchState::Playing);
  t2_.SetEnabled(true);
  Call(seams.refreshTrayText);
  Call(seams.writeVideoReport);
  Call(seams.refreshProfileMenu);
  Call(seams.announceActiveProfile);
  status = StatusText();
  if (seams.showOsd) seams.showOsd(status, 1);
  log_.Line("===== " + status);
  log_.ResetInterval();
  link_.RaisePlayerPriority();
  const int64_t delay = ParseIntLenient(settings_.Cascade("DisableSmoothnessOnPauseDelay", "30"));
  pauseDelaySec_ = delay < 10 || delay > 300 ? 0 : static_cast<int>(delay);
}

ProfileChoiceInput PlaybackWatcher::ChoiceInput() const {
  ProfileChoiceInput in;
  in.frameRate = media_.FPS;
  in.speedFactor = media_.softTelecine;
  in.CBHWidth = media_.CBHWidth;
  in.CBHHeight = media_.CBHHeight;
  in.stereoMode = media_.stereoMode;
  in.ExAspect = media_.ExAspect;
  in.NewAspect = media_.NewAspect;
  in.MonWidth = media_.MonWidth;
  in.MonHeight = media_.MonHeight;
  in.MonFreqD3D = media_.MonFreqD3D;
  in.reclockInUse = seams.reclockActive && seams.reclockActive();
  return in;
}

bool PlaybackWatcher::RefreshRateCheck() {
  zir::RefreshRateCheck c;
  c.chkDeltaFps = ParseMeasuredDecimal(settings_.Cascade("ChkDeltaFPS", "5"));
  c.reclockActive = seams.reclockActive && seams.reclockActive();
  c.reclockSlowdownPercent = seams.reclockSlowdownPercent ? seams.reclockSlowdownPercent() : 0;
  c.Fres = media_.Fres;
  c.monFreqD3D = media_.MonFreqD3D;
  double excess = 0;
  // An unknown monitor rate cannot be compared with.
  if (c.monFreqD3D <= 0 || !RefreshRateQuestionNeeded(c, &excess)) return true;
  const int answer =
      Ask(T("Выходная частота кадров видео превышает частоту обновления монитора на") + " " +
              FormatMediaDouble(RoundTo(excess, 3)) + " fps" + "\r\n" +
              T("Продолжать воспроизведение видео с эффектом плавности?"),
          mb::kYesNo | mb::kIconExclamation, false);
  if (answer == mb::kIdYes) return true;
  SetSuspended(true);
  autoResume_ = true;
  if (seams.setSuspendMenuCheck) seams.setSuspendMenuCheck(true);
  return false;
}

std::string PlaybackWatcher::PlayArguments() const {
  return std::string("play ") + "\"" + cfg_.folders.settingsRoot + "\" " + (cfg_.avisynthPlus ? "avs+ " : "avs ") +
         (link_.PlayerIs64Bit() ? "x64" : "x86");
}

void PlaybackWatcher::SmoothingOff() {
  link_.SetParam(avsparam::kVideoDelay, 0);
  link_.SetParam(avsparam::kFilterOn, 0);
}

void PlaybackWatcher::SmoothingOn() {
  const EngineSettings engine = ReadEngineSettings(settings_);
  link_.SetParam(avsparam::kVideoDelay, engine.VDelay);
  link_.SetParam(avsparam::kFilterOn, 1);
  media_.fpsSum = 0;
  media_.fpsCount = 0;
  Call(seams.regenerateOverride);
  Call(seams.refreshManualCropWindow);
}

// ---- Timer2: the playing video ------------------------------------------------------------------------

void PlaybackWatcher::Timer2Timer() {
  // 1. A video the manager opened for an export: close its player and export.
  if (openRequest_ && seams.windowExists && seams.windowExists(openWindow_)) {
    if (seams.closeOpenedPlayer) seams.closeOpenedPlayer(openWindow_);
    openRequest_ = false;
    Call(seams.encodeExport);
    return;
  }
  // 2. The first tick after a configuration.
  if (!t3_.Enabled()) {
    t3_.SetEnabled(true);
    measurer_.RestoreGrabSettings();
  }
  // 3. The video is gone.
  const bool gone = !link_.Alive() || !link_.VideoWindowExists() ||
                    (cfg_.monNum == 0 && !suspended_ && seams.videoWindowMovedMonitor && seams.videoWindowMovedMonitor());
  if (gone) {
    StopWatching();
  } else {
    // 4. Someone switched the AviSynth filter off under a smooth playback.
    if (!suspended_ && !seeking_ && link_.GetParam(avsparam::kFilterOn) == 0) {
      SmoothingOn();
      if (link_.Alive() && link_.VideoWindowExists())
        Ask(T("Обнаружено отключение AviSynth в настройках ffdshow во время") + "\r\n" +
                T("воспроизведения видео с эффектом плавности!") + "\r\n" +
                T("Данное действие не допустимо! Настройка восстановлена!"),
            mb::kOk | mb::kIconExclamation, true);
    }
    // 5.
    link_.ExclusiveAviSynth();
  }
  // 6. The 4 GB reminder, three seconds into the video.
  const int reminder = link_.MemoryReminder();
  if (reminder > 1) {
    link_.SetMemoryReminder(reminder - 1);
    if (reminder - 1 == 1 && seams.showOsd)
      seams.showOsd("\r\n" + T("Примените к приложению плеера") + " \"4GB Patch\"", 0);
  }
  // 7.
  RefreshTrayStatus();
  Call(seams.pollPipe);
}

void PlaybackWatcher::StopWatching() {
  if (!link_.Alive()) {
    ReturnToWaiting();
    RefreshTrayStatus();
    return;
  }
  // The decoder stays the current one: it is set up again on Timer1's next tick, and the return to waiting
  // still knows that the video is not over (the GPU fall-back waits for that).
  frameSample_ = -1;
  link_.RemoteSetup();
  ReturnToWaiting();
  RefreshTrayStatus();
  Call(seams.restartLoadSampler);
}

// ---- Timer3: what the scripts report --------------------------------------------------------------------

void PlaybackWatcher::Timer3Timer() {
  if (!t2_.Enabled()) {
    t3_.SetEnabled(false);
    Call(seams.restartLoadSampler);
    return;
  }
  if (!link_.Alive()) {
    ReturnToWaiting();
    return;
  }
  ReadBack();
}

bool PlaybackWatcher::ReadBack() {
  const std::string& root = cfg_.folders.settingsRoot;
  // The "play" command's own failure.
  if (auto wsf = TakeResultFile(fs_, root + kWsfErrorFile); wsf && !wsf->empty()) {
    failed_ = true;
    RefreshTrayStatus();
    if (seams.showOsd) seams.showOsd(StatusText(), 3);
    const std::string text = AnsiToUtf8(*wsf, cfg_.oemCodePage);
    Ask(T(kFailedText) + "! " + T("Ошибка скрипта") + ":" + "\r\n" + text, mb::kOk | mb::kIconExclamation, false);
  }
  // The script's error, caught by the wrapper.
  if (auto avs = TakeResultFile(fs_, root + kAvsErrorFile)) {
    const std::string text = AnsiToUtf8(*avs);
    switch (ClassifyAvsError(text)) {
      case AvsErrorKind::GpuOutOfMemory: {
        log_.Line(T("Обработана ошибка скрипта: нехватка видеопамяти. GPU-ускорение отключено") + "\r\n" + text);
        const int64_t current = ParseIntLenient(settings_.Cascade("zir_libflowgpu", "0"));
        settings_.Settings().WriteInt("main", "zir_libflowgpu", gpu_.SwitchOff(current));
        Call(seams.refreshMenuSwitches);
        Call(seams.writeHwZuvadavovad);
        StopWatching();
        const std::string status = T("GPU-ускорение (OpenCL)") + ": " + T("Выкл.");
        if (link_.Alive() && seams.showOsd) seams.showOsd(status, 0);
        return true;
      }
      case AvsErrorKind::ScriptError:
        if (!failed_) {
          failed_ = true;
          RefreshTrayStatus();
          if (seams.showOsd) seams.showOsd(T("Ошибка скрипта") + "\r\n" + StatusText(), 3);
          Call(seams.restartLoadSampler);
          Call(seams.refreshTrayText);
        }
        break;
      case AvsErrorKind::FrameSizeNote:
        log_.Line(text);
        break;
    }
  }
  // The sample aspect, once per decoder window.
  const std::string sarPath = root + kSarFile;
  if (media_.measuredWindow != link_.CurrentWindow() && measurer_.WaitForNonEmptyFile(sarPath, *this)) {
    std::string bytes;
    fs_.ReadFile(sarPath, bytes);
    const SarReading sar = ParseSarFile(bytes);
    const double old = media_.sarValue;
    media_.sarText = sar.text;
    media_.sarValue = sar.value;
    media_.measuredWindow = link_.CurrentWindow();
    Call(seams.recomputeCropAndStereo);
    if (SarChanged(old, sar.value)) {
      Call(seams.writeDiagnosticFile);
      ReturnToWaiting();
      return true;
    }
  }
  return false;
}

// ---- Waiting, suspending, status ---------------------------------------------------------------------

void PlaybackWatcher::ReturnToWaiting() {
  const bool alive = link_.Alive();
  if (suspended_ && alive) return;
  Call(seams.closeVfrRecord);
  log_.Line("RefreshZIR");
  link_.RemoteSetup();
  Call(seams.resetLoadMeasuring);
  t2_.SetEnabled(false);
  t3_.SetEnabled(false);
  Call(seams.restartLoadSampler);
  t1_.SetEnabled(true);
  delayAccumulated_ = 0;
  const std::string text = T(suspended_ ? kSuspendedText : kWaitingText);
  SetTray(suspended_ ? tray::kStopped : tray::kWaiting, text);
  machine_.MoveTo(suspended_ ? WatchState::Suspended : WatchState::Waiting);
  if (!alive) {
    log_.Line("===== " + text + "\r\n");
    log_.ResetInterval();
    // The GPU switch the out-of-memory fall-back turned off comes back once the video is over.
    if (auto undo = gpu_.TakeUndo()) {
      settings_.Settings().WriteInt("main", "zir_libflowgpu", *undo);
      Call(seams.refreshMenuSwitches);
      Call(seams.writeHwZuvadavovad);
    }
  }
}

void PlaybackWatcher::SetSuspended(bool on) {
  if (on == suspended_) return;
  if (on) {
    suspendedWindow_ = link_.CurrentWindow();
    link_.ReopenTrick();
    PumpedWait(100);
    SmoothingOff();
    Call(seams.resetLoadSampler);
    suspended_ = true;
    machine_.MoveTo(WatchState::Suspended);
    SetTray(tray::kStopped, T(kSuspendedText));
    if (seams.showOsd) seams.showOsd(T(kSuspendedText), 3);
    return;
  }
  suspended_ = false;
  log_.Line(T("Работа ZIR возобновлена"));
  if (!link_.Alive() || link_.CurrentWindow() != suspendedWindow_) {
    ReturnToWaiting();
    return;
  }
  wrapper_.IssueMain();
  SmoothingOn();
  if (t1_.Enabled()) {
    machine_.MoveTo(WatchState::Waiting);
    SetTray(tray::kWaiting, T(kWaitingText));
  } else {
    machine_.MoveTo(WatchState::Playing);
    SetTray(tray::kPlaying, T(kPlayingText));
  }
}

std::string PlaybackWatcher::StatusText() {
  if (seams.statusText) return seams.statusText();
  // The tray's status: its state text, and while playing with a profile the conversion it makes.
  std::string text = trayText_;
  if (trayState_ == tray::kPlaying && !optProfile_.empty() && media_.den != 0) {
    const double measured = media_.fpsCount > 0 ? media_.fpsSum / media_.fpsCount : media_.FPS;
    const double input = RoundTo(measured * media_.softTelecine, 3);
    const double output = RoundTo(input * media_.num / media_.den, 3);
    text += "\r\n" + FormatMediaDouble(input) + " * (" + std::to_string(media_.num) + " : " +
            std::to_string(media_.den) + ") = " + FormatMediaDouble(output) + " fps";
  }
  return text;
}

void PlaybackWatcher::RefreshTrayStatus() {
  if (t1_.Enabled() && !t2_.Enabled()) {
    SetTray(suspended_ ? tray::kStopped : tray::kWaiting,
            T(refused64_ ? kFailedText : suspended_ ? kSuspendedText : kWaitingText));
    return;
  }
  const bool x64Refused = link_.PlayerIs64Bit() && !cfg_.x64Mode;
  if (suspended_ || failed_ || seeking_ || x64Refused) {
    const char* text = suspended_ ? kSuspendedText : failed_ || x64Refused ? kFailedText : kSeekingText;
    SetTray(paused_ ? tray::kStoppedPaused : tray::kStopped, T(text));
  } else if (frameUnchanged_) {
    SetTray(tray::kPlayerPaused, T(kPlayerPausedText));
  } else if (paused_) {
    SetTray(tray::kPaused, T("Пауза"));
  } else {
    SetTray(tray::kPlaying, T(kPlayingText));
  }
}

}  // namespace zir
