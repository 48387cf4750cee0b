#include "watcher/playback_watcher.h"

#include <algorithm>
#include <cstdio>

#include "app/manager_command.h"
#include "common/codepage.h"
#include "common/text.h"
#include "playerlink/pipe_record.h"
#include "profiles/engine_settings.h"

namespace zir {

namespace {
constexpr int kTimer1Ms = 500;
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
                                 const Translator& tr, CurrentProfile& profile, const WatcherConfig& config,
                                 const WatcherPorts& ports)
    : link_(link), t1_(timer1), t2_(timer2), t3_(timer3), pump_(pump), fs_(fs), clock_(clock), log_(log),
      reporter_(reporter), settings_(settings), tr_(tr), profile_(profile), cfg_(config), ports_(ports),
      measurer_(link, fs, clock, log, config.folders.Temp()), wrapper_(link, config.folders.settingsRoot) {
  measurer_.SetLimits(cfg_.measureLimits);
}

void PlaybackWatcher::OnTimer(int id) {
  if (id == 1) Timer1Timer();
  else if (id == 2) Timer2Timer();
  else if (id == 3) Timer3Timer();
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

int PlaybackWatcher::Ask(const std::string& text, unsigned flags, bool error) {
  // A box shown from a timer handler must not let the timers run that handler again behind it.
  TimersOff off({&t1_, &t2_, &t3_});
  return error ? reporter_.AskError(text, flags) : reporter_.AskWarning(text, flags);
}

void PlaybackWatcher::SetTray(int state, const std::string& text) {
  trayState_ = state;
  trayText_ = text;
  ports_.view->TrayState(state, text);
}

bool PlaybackWatcher::StallTest() {
  const int64_t v = link_.GetParam(ffparam::kFrameCounter);
  const bool stalled = v == frameSample_;
  frameSample_ = v;
  frameSampleMs_ = clock_.MonotonicMs();
  return stalled;
}

void PlaybackWatcher::ResetToIdle() {
  delayAccumulated_ = 0;
  frameSample_ = -1;
  frameUnchanged_ = false;
  paused_ = seeking_ = failed_ = refused_ = autoResume_ = false;
  session_.configuredWindow = 0;
  // Start-up is not over: the state is recorded, the timers wait for the end of start-up.
  machine_.MoveTo(suspended_ ? WatchState::Suspended : WatchState::Waiting);
}

int PlaybackWatcher::StartDelayTarget() {
  const int setting = static_cast<int>(ReadInt(settings_, setting::DelayOnPlayStart));
  return libraryFailureDelay_ ? std::max(setting, 5001) : setting;
}

// ---- What the player link reports ---------------------------------------------------------------------

void PlaybackWatcher::DecoderGone() {
  // The marks of a playing video mean nothing without its decoder, and a crop result still in work for
  // it is dropped rather than published half-done.
  paused_ = seeking_ = failed_ = false;
  if (!session_.autoCrop.empty() && session_.autoCrop[0] == '.') session_.autoCrop.clear();
  session_.ForgetLighterSetUp();
}

void PlaybackWatcher::RefusedPlayerGone() {
  ports_.load->Restart();
  const std::string text = T(suspended_ ? kSuspendedText : kWaitingText);
  SetTray(suspended_ ? tray::kStopped : tray::kWaiting, text);
  log_.Line("===== " + text);
  log_.ResetInterval();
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
      pump_.PumpedWait(kResumeLoopStepMs);
      ports_.load->TakeSample();
    }
    if (found) log_.Line("===== Это первое воспроизведение с ffdShow после спящего режима");
    resumedFromSleep_ = false;
  }
  // 2. The stop that the refresh-rate question made ends with its player.
  const bool alive = link_.Alive();
  if (!alive && autoResume_) {
    autoResume_ = false;
    suspended_ = false;
    ports_.view->SuspendChecked(false);
    Enter(WatchState::Waiting);
  }
  // A refused 64-bit player is forgotten once it has gone.
  if (!alive && refused_) {
    refused_ = false;
    Enter(WatchState::Waiting);
  }
  // 3. A paused or stopped decoder is not configured.
  frameUnchanged_ = alive && StallTest();
  if (!refused_ && !closing_ && !suspended_ && !frameUnchanged_) {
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
        Enter(WatchState::Delaying);
      } else {
        delayAccumulated_ = 0;
        libraryFailureDelay_ = false;
        Configure();  // 6.
        return;
      }
    }
  }
  // 8. Another player plays while this one stands still: it takes over.
  if (frameUnchanged_ && cfg_.multiPlayersSupport && link_.SecondPlayerProbe()) SecondPlayerTakesOver();
  // 9. A clock jump or a long gap (sleep) also triggers the periodic update check.
  const int64_t now = clock_.LocalMs();
  if (lastTickLocalMs_ != 0 && (now < lastTickLocalMs_ || now - lastTickLocalMs_ > 10000)) ports_.updates->Periodic();
  lastTickLocalMs_ = now;
  // 10.
  if (clock_.MonotonicMs() - lastLoadSampleMs_ >= 1000) {
    lastLoadSampleMs_ = clock_.MonotonicMs();
    ports_.load->TakeSample();
  }
}

void PlaybackWatcher::SecondPlayerTakesOver() {
  // The standing decoder gets its plain source back and is forgotten.
  link_.ReopenTrick();
  link_.ForgetCurrent();
  frameSample_ = -1;
  ports_.ffdshow->RemoteSetup();
  ReturnToWaiting();
}

void PlaybackWatcher::NoDecoderWindow() {
  delayAccumulated_ = 0;  // a new player gets the whole delay
  if (openRequest_ && ports_.commands->OpenedPlayerExists(openWindow_)) {
    openWaitedMs_ += kTimer1Ms;
    if (openWaitedMs_ >= cfg_.exWaitMs) {
      ports_.commands->CloseOpenedPlayer(openWindow_);
      openRequest_ = false;
      Ask(T("Превышено время ожидания открытия видео! Вероятно для Media Player Classic") + "\r\n" +
              T("не настроено воспроизведение видео через ffdshow. Настройте MPC и повторите попытку."),
          mb::kOk | mb::kIconExclamation, false);
    }
  }
  SetTray(tray::kWaiting, T(kWaitingText));
  ports_.crop->RedoStereoDetection();
  ports_.profileWindows->RefreshEditor();
  if (!suspended_) Enter(WatchState::Waiting);
}

void PlaybackWatcher::ExpectOpenedVideo(uint64_t window) {
  openRequest_ = true;
  openWindow_ = window;
  openWaitedMs_ = 0;
}

// ---- The configuration: each step takes the session and hands it on ---------------------------------

void PlaybackWatcher::Configure() {
  Enter(WatchState::Configuring);
  BeginConfiguration();                // 6.1
  if (!Measure()) return;              // 6.2
  if (RefuseSixtyFourBit()) return;    // 6.3
  ClearLastScripts();                  // 6.4
  measurer_.EncodingProbe(pump_);      // 6.5
  PrepareFilter();                     // 6.6
  if (!ReadVideo()) return;            // 6.7
  DetectCropAndStereo();               // 6.8 - 6.10
  ChooseProfile();                     // 6.11
  AnnounceConfiguring();               // 6.12
  if (!Publish()) return;              // 6.13
  if (!RunPlayCommand()) return;       // 6.14 - 6.15
  StartPlaying();                      // 6.16 - 6.18
}

void PlaybackWatcher::BeginConfiguration() {
  ports_.load->ClearMemoryGrowthMark();
  SmoothingOff();
  session_.media.fileName.clear();
  ports_.load->Restart();
}

bool PlaybackWatcher::Measure() {
  const MeasureMethod method = ChooseMeasureMethod(ReadInt(settings_, setting::VarChkDimAndFps),
                                                   ports_.ffdshow->VersionText());
  wrapper_.SetRecordSar(method != MeasureMethod::Osd);
  MeasureResult r;
  {
    TimersOff off({&t1_, &t2_, &t3_});
    // The measurer asks whether the player still advances through the watcher's frame-counter sample.
    struct WatcherStall : PlaybackStall {
      explicit WatcherStall(PlaybackWatcher& w) : watcher(w) {}
      bool Stalled() override { return watcher.StallTest(); }
      PlaybackWatcher& watcher;
    } stall(*this);
    r = method == MeasureMethod::Osd ? measurer_.FromOsd(session_.media, pump_, stall)
                                     : measurer_.Grab(session_.media, pump_, stall);
  }
  if (r == MeasureResult::Paused) HandlePausedPlayer(method == MeasureMethod::Osd);
  if (r == MeasureResult::DecoderGone) ReturnToWaiting();
  if (method == MeasureMethod::Osd && r == MeasureResult::Ok) ports_.crop->Recompute(session_);
  if (r == MeasureResult::Ok && session_.media.FPS != 0) return true;
  // Timer1 retries on its next tick.
  if (machine_.State() == WatchState::Configuring) Enter(WatchState::Waiting);
  else t1_.SetEnabled(true);
  return false;
}

bool PlaybackWatcher::RefuseSixtyFourBit() {
  link_.SetOsdClearedMark();
  if (!link_.PlayerIs64Bit() || cfg_.x64Mode) return false;
  refused_ = true;
  session_.media.ExAspect = 1.0;
  Enter(WatchState::Refused);
  RefreshTrayStatus();
  const std::string status = StatusText();
  Osd("x64 applications are not supported\r\n" + status, OsdKind::Error);
  ports_.load->Restart();
  log_.Line("===== \r\nx64 applications are not supported\r\n" + status);
  log_.ResetInterval();
  ports_.view->RefreshTrayText();
  return true;
}

void PlaybackWatcher::ClearLastScripts() {
  // The script of the last video and its reports go.
  const std::string& root = cfg_.folders.settingsRoot;
  for (const char* name : {"AVS\\ffdShow.avs", kWsfErrorFile, kAvsErrorFile, kSarFile}) DeleteWithWait(root + name);
}

void PlaybackWatcher::PrepareFilter() {
  const EngineSettings engine = ReadEngineSettings(settings_);
  ports_.view->DeinterlaceState(
      wrapper_.Prepare(EngineSetupParams(engine, cfg_.logicalProcessors), engine.VDelay));
}

bool PlaybackWatcher::ReadVideo() {
  log_.MarkNow();
  log_.Line("T1T: " + T("начало"));
  ports_.monitors->Refresh(session_);
  log_.Line("T1T: GetAllMediaParams");
  SetMediaFile(session_.media, link_.SourceFileName());
  // A decoder that failed to name its file is given up: nothing is published or run for it.
  if (!link_.Alive()) {
    ReturnToWaiting();
    return false;
  }
  ports_.crop->FetchManualCrop(session_);
  return true;
}

void PlaybackWatcher::DetectCropAndStereo() {
  // 6.8 A new decoder window: the crop request is read again and the old result forgotten.
  if (link_.CurrentWindow() != session_.configuredWindow) {
    session_.autoCropRequest = ReadBool(settings_, setting::AutoCrop);
    session_.configuredWindow = link_.CurrentWindow();
    ports_.crop->ClearResult(session_);
  }
  // 6.9 (Timer1 is already off: the state Configuring has it off)
  ports_.load->Reset();
  ports_.crop->Detect(session_);
  ports_.crop->RefreshManualCropWindow();
  // 6.10
  log_.Line("T1T: SettingsPrepare");
  ports_.crop->ApplyCropAndStretch(session_);
  frameSample_ = -1;
  ports_.load->Reset();
}

void PlaybackWatcher::OnSuspend() {
  sleeping_ = true;
  log_.Line("===== " + T("Обнаружен переход в спящий режим") + "\r\n");
  log_.ResetInterval();
}

void PlaybackWatcher::OnResume() {
  // Also without a suspend before it: the timers check the clock again either way.
  sleeping_ = false;
  resumedFromSleep_ = true;
  log_.Line("===== " + T("Обнаружен выход из спящего режима"));
  ports_.load->Restart();
}

void PlaybackWatcher::OnDisplayChange() {
  log_.Line(T("Обнаружена смена режима монитора"));
  ports_.monitors->Enumerate();
  log_.ResetInterval();
  // The playing video is set up again for the new mode.
  if (link_.Alive() && !suspended_) {
    frameSample_ = -1;
    ports_.ffdshow->RemoteSetup();
    ReturnToWaiting();
  }
}

void PlaybackWatcher::TakeEngineReports() {
  const EngineReports r = ports_.pipe->ReadReports();
  if (r.frames.empty() && r.crops.empty()) return;
  if (ports_.crop->TakeEngineReports(r.frames, r.crops, seeking_, session_)) {
    ports_.pipe->Send(pipecmd::kCropAccepted, {});
    ReapplyCrop();
    return;
  }
  // The dots of a crop still being measured animate the tray.
  const std::string& dots = session_.autoCrop;
  if (r.frames.empty() || dots.empty() || dots[0] != '.') return;
  // The engine reports many times a second; each change of the tray icon costs the shell a redraw, so the
  // animation moves at most every kCropFrameMs (the picture that ends it is set at once, elsewhere).
  const int64_t now = clock_.MonotonicMs();
  if (now - cropFrameMs_ >= kCropFrameMs) {
    cropFrameMs_ = now;
    SetTray(tray::kConfiguring + static_cast<int>(dots.size() / 2 % 3), T(kPlayingText));
  }
  if (dots.size() < 7) Osd(StatusText(), OsdKind::Running);
}

void PlaybackWatcher::CropModeChanged() {
  if (machine_.State() != WatchState::Playing) return;
  ports_.crop->ApplyCropAndStretch(session_);
  PublishMediaInfo(fs_, cfg_.folders.Settings() + "MediaInfo.ini", session_);
}

void PlaybackWatcher::ReapplyCrop() {
  ChooseProfile();
  PublishMediaInfo(fs_, cfg_.folders.Settings() + "MediaInfo.ini", session_);
  ports_.commands->RunManagerCommand(PlayArguments());
  if (session_.media.CropParams != "0:0:0:0") wrapper_.IssueMain();
  WriteVideoReport();
  SetTray(tray::kPlaying, T(kPlayingText));
  const std::string status = StatusText();
  Osd(status, OsdKind::Running);
  log_.Line("===== " + status);
}

ProfileChoiceInput PlaybackWatcher::ChoiceInput() {
  ProfileChoiceInput in = ChoiceInputOf(session_, ports_.reclock->Active());
  // With ReClock in use the ratio search needs the speed changes it accepts; without them its window would
  // be empty.
  in.reclockSpeedUp = static_cast<int32_t>(ports_.reclock->SpeedupPercent());
  in.reclockSlowDown = static_cast<int32_t>(ports_.reclock->SlowdownPercent());
  in.frameRateChanged = ports_.rateMonitor->RateChanged();
  return in;
}

void PlaybackWatcher::ChooseProfile() {
  const ProfileChoiceInput in = ChoiceInput();
  const ProfileChoiceSettings s = ReadProfileChoiceSettings(settings_, cfg_.global);
  ProfileChoiceResult choice = profile_.Prepare(in, s);
  // The lighter set-up belongs to the video it was taken for, and holds only while the switch is on.
  const std::string video = std::to_string(link_.CurrentWindow()) + "|" + session_.media.fileName;
  if (session_.lighterVideo != video) {
    session_.ForgetLighterSetUp();
    session_.lighterVideo = video;
  }
  if (session_.lighterSteps > 0 && ReadBool(settings_, setting::AutoLighten)) {
    int taken = 0;
    const LightSetting light = Lighter(LightChoicesOfProgram(), OwnLightSetting(), session_.lighterSteps, in, s, taken);
    ApplyLightSetting(light, in, s, choice);
  }
  ApplyProfileChoice(choice, session_);
  ports_.light->Compute(session_);
}

LightChoices PlaybackWatcher::LightChoicesOfProgram() {
  return ReadLightChoices(fs_, cfg_.folders.program + "ProfileCfgAll\\MVAll");
}

LightSetting PlaybackWatcher::OwnLightSetting() { return LightSetting{profile_.OwnExDwnResize(), profile_.OwnExMulti()}; }

void PlaybackWatcher::PlaybackTooSlow() {
  if (!ReadBool(settings_, setting::AutoLighten) || machine_.State() != WatchState::Playing || suspended_) return;
  const ProfileChoiceInput in = ChoiceInput();
  const ProfileChoiceSettings s = ReadProfileChoiceSettings(settings_, cfg_.global);
  const LightChoices choices = LightChoicesOfProgram();
  int taken = 0;
  const LightSetting now = Lighter(choices, OwnLightSetting(), session_.lighterSteps, in, s, taken);
  const std::optional<LightSetting> next = NextLighter(choices, now, in, s);
  if (!next) {
    // Said once a video: the warning itself keeps coming while the machine cannot keep up.
    if (!session_.lightestReached)
      log_.Line("AutoLighten: " + T("облегчать настройку видео больше некуда") + ": " + DescribeLightSetting(now, in, s));
    session_.lightestReached = true;
    return;
  }
  session_.lighterSteps = taken + 1;
  const std::string what = DescribeLightSetting(*next, in, s);
  log_.Line("AutoLighten: " + T("Не хватает производительности") + ", " + T("видео настраивается легче") + ": " + what);
  Osd(T("Не хватает производительности") + "\r\n" + T("видео настраивается легче") + ": " + what, OsdKind::Plain);
  // Timer3 sets it up again once the sample is over, by the same path as a profile picked from the menu.
  setUpLighter_ = true;
}

void PlaybackWatcher::AnnounceConfiguring() {
  Osd(T(kConfiguringText), OsdKind::Preparing);
  SetTray(tray::kConfiguring, T(kConfiguringText));
  const std::string status = StatusText();
  Osd(status, OsdKind::Preparing);
  log_.Line("T1T: " + status);
  log_.ResetInterval();
}

bool PlaybackWatcher::Publish() {
  const std::string path = cfg_.folders.Settings() + "MediaInfo.ini";
  if (!PublishMediaInfo(fs_, path, session_)) {
    // The scripts would read the last video's file: this video fails, and stays failed until it ends.
    const std::string reason = fs_.LastErrorText();
    log_.Line("T1T: " + T("Не удалось записать файл") + " " + path + ": " + (reason.empty() ? "?" : reason));
    refused_ = true;
    Enter(WatchState::Refused);
    RefreshTrayStatus();
    Osd(T("Не удалось записать файл") + " MediaInfo.ini\r\n" + StatusText(), OsdKind::Error);
    ports_.load->Restart();
    return false;
  }
  if (RefreshRateCheck() && !suspended_) return true;
  // Suspended by the answer: Timer1 waits for the player to go (the auto-resume).
  suspendedFrom_ = WatchState::Waiting;
  t1_.SetEnabled(true);
  return false;
}

bool PlaybackWatcher::RunPlayCommand() {
  log_.Line("T1T: WriteAllMediaParamsToIni");
  // A command that did not start or outlived its limit: the runner has stopped smoothing.
  if (!ports_.commands->RunManagerCommand(PlayArguments())) return false;
  if (link_.Alive()) return true;
  Enter(WatchState::Waiting);
  return false;
}

void PlaybackWatcher::StartPlaying() {
  // 6.16
  wrapper_.IssueMain();
  SetTray(tray::kPlaying, T(kPlayingText));
  paused_ = seeking_ = failed_ = false;
  // 6.17
  if (link_.GetParam(ffparam::kAvsOn) == 0) SmoothingOn();
  // 6.18
  Enter(WatchState::Playing);
  ports_.view->RefreshTrayText();
  WriteVideoReport();
  ports_.view->RefreshProfileMenu();
  ports_.profileWindows->AnnounceActiveProfile();
  const std::string status = StatusText();
  Osd(status, OsdKind::Running);
  log_.Line("===== " + status);
  log_.ResetInterval();
  link_.RaisePlayerPriority();
  pauseDelaySec_ = static_cast<int>(ReadInt(settings_, setting::DisableSmoothnessOnPauseDelay));
  deltaFps_ = ReadDecimal(settings_, setting::deltaFPS);
}

void PlaybackWatcher::WriteVideoReport() {
  VideoReport r = VideoReportOf(session_);
  // With ReClock in the player the video plays at ReClock's rate, not at the converted one.
  r.resultFps = ports_.reclock->ResultingRate(session_.media.Fres, session_.media.MonFreqD3D);
  r.profileName = profile_.Name();
  std::string text;
  if (!r.profileName.empty() && fs_.ReadFile(cfg_.folders.Profiles() + r.profileName, text))
    r.profileText = AnsiToUtf8(text);
  zir::WriteVideoReport(fs_, cfg_.folders.Logs(), r, tr_);
}

void PlaybackWatcher::HandlePausedPlayer(bool showTray) {
  ports_.load->MarkPauseSample();
  if (showTray) SetTray(tray::kPlayerPaused, T(kPlayerPausedText));
  log_.Line("===== " + T(kPlayerPausedText) + "\r\n");
  RefreshTrayStatus();
  // Another decoder that plays takes over.
  if (cfg_.multiPlayersSupport && link_.SecondPlayerProbe()) SecondPlayerTakesOver();
}

bool PlaybackWatcher::DeleteWithWait(const std::string& path) {
  fs_.DeleteFile(path);
  for (int waited = 0; fs_.FileExists(path); waited += 10) {
    if (waited >= cfg_.deleteWaitMs) {
      TimersOff off({&t1_, &t2_, &t3_});
      reporter_.ShowError(path + "\r\n" + T("Не удалось удалить файл"));
      return false;
    }
    pump_.PumpedWait(10);
    fs_.DeleteFile(path);
  }
  return true;
}

bool PlaybackWatcher::RefreshRateCheck() {
  zir::RefreshRateCheck c;
  c.chkDeltaFps = ParseMeasuredDecimal(ReadText(settings_, setting::ChkDeltaFPS));
  c.reclockActive = ports_.reclock->Active();
  c.reclockSlowdownPercent = ports_.reclock->SlowdownPercent();
  c.Fres = session_.media.Fres;
  c.monFreqD3D = session_.media.MonFreqD3D;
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
  ports_.view->SuspendChecked(true);
  return false;
}

std::string PlaybackWatcher::PlayArguments() const {
  return ManagerCommandArguments("play", cfg_.folders.settingsRoot, ports_.environment->AvisynthPlus(),
                                 link_.PlayerIs64Bit());
}

void PlaybackWatcher::SmoothingOff() {
  link_.SetParam(ffparam::kVideoDelay, 0);
  link_.SetParam(ffparam::kAvsOn, 0);
}

void PlaybackWatcher::SmoothingOn() {
  const EngineSettings engine = ReadEngineSettings(settings_);
  link_.SetParam(ffparam::kVideoDelay, engine.VDelay);
  link_.SetParam(ffparam::kAvsOn, 1);
  session_.media.fpsSum = 0;
  session_.media.fpsCount = 0;
  ports_.profileWindows->RegenerateOverride();
  ports_.crop->RefreshManualCropWindow();
}

// ---- Timer2: the playing video ------------------------------------------------------------------------

void PlaybackWatcher::Timer2Timer() {
  // 1. A video the manager opened for an export: close its player and export.
  if (openRequest_ && ports_.commands->OpenedPlayerExists(openWindow_)) {
    ports_.commands->CloseOpenedPlayer(openWindow_);
    openRequest_ = false;
    ports_.encode->Export();
    return;
  }
  // The tray asked for the export of the playing video.
  if (ports_.encode->Pending()) {
    ports_.encode->Export();
    return;
  }
  // 2. The first tick after a configuration.
  if (!t3_.Enabled()) {
    t3_.SetEnabled(true);
    measurer_.RestoreGrabSettings();
  }
  // 3. The video is gone.
  const bool gone = !link_.Alive() || !link_.VideoWindowExists() ||
                    (cfg_.monNum == 0 && !suspended_ && ports_.monitors->VideoWindowMovedMonitor());
  if (gone) {
    StopWatching();
  } else {
    // 4. Someone switched the AviSynth filter off under a smooth playback.
    if (!suspended_ && !seeking_ && link_.GetParam(ffparam::kAvsOn) == 0) {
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
    if (reminder - 1 == 1) Osd("\r\n" + T("Примените к приложению плеера") + " \"4GB Patch\"", OsdKind::Plain);
  }
  // 7.
  RefreshTrayStatus();
  ports_.pipe->Poll();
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
  ports_.ffdshow->RemoteSetup();
  ReturnToWaiting();
  RefreshTrayStatus();
  ports_.load->Restart();
}

// ---- Timer3: rate, script reports, seeking and pauses of the playing video ---------------------------

namespace {
constexpr int64_t kLargestFrameCounter = 5184000;  // 24 hours at 60 frames a second
constexpr double kSeekForwardFps = 1000;

std::string ClockText(int64_t seconds) {
  if (seconds < 0) return "--:--:--";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return buf;
}
}  // namespace

void PlaybackWatcher::Timer3Timer() {
  // 1. The first tick after a sleep waits (within a limit) until the video moves again.
  if (resumedFromSleep_) {
    const int64_t deadline = clock_.MonotonicMs() + cfg_.sleepResumeLoopMs;
    const int64_t before = link_.GetParam(ffparam::kFrameCounter);
    bool moved = false;
    while (!sleeping_ && clock_.MonotonicMs() < deadline) {
      if (link_.GetParam(ffparam::kFrameCounter) != before) {
        moved = true;
        break;
      }
      pump_.PumpedWait(kResumeLoopStepMs);
      ports_.load->TakeSample();
    }
    if (moved) log_.Line("===== Это первый выход из паузы ffdShow после спящего режима");
    resumedFromSleep_ = false;
  }
  // 2.
  TakeEngineReports();
  // 3.
  if (!t2_.Enabled()) {
    t3_.SetEnabled(false);
    ports_.load->Restart();
    return;
  }
  if (!link_.Alive()) {
    ReturnToWaiting();
    return;
  }
  // 4. The decoder's rate, while the smoothing it was set up for runs.
  if (!suspended_ && !paused_ && !seeking_ && !failed_ && deltaFps_ > 0 && WatchRate()) return;
  // 5.
  if (ReadBack()) return;
  // 6. The frame counter: seeks, and the frames of the load sample.
  const int64_t now = clock_.MonotonicMs();
  const int64_t value = link_.GetParam(ffparam::kFrameCounter);
  // A decoder that went away during this tick answered nothing: that is the end of the video, not a seek.
  if (!link_.Alive()) {
    ReturnToWaiting();
    return;
  }
  const bool valid = value >= 0 && value <= kLargestFrameCounter;
  if (valid && frameSample_ >= 0) {
    const int64_t elapsed = now - frameSampleMs_;
    if (value < frameSample_ - 2) {
      OnSeek("перемотка назад");
    } else if (elapsed > 0 && static_cast<double>(value - frameSample_) * 1000 / elapsed > kSeekForwardFps) {
      OnSeek("перемотка вперед");
    } else if (now - lastLoadSampleMs_ >= 950) {
      lastLoadSampleMs_ = now;
      ports_.load->TakeSample();
    }
    if (seeking_ && !suspended_ && now - seekMs_ >= static_cast<int64_t>(StopSmoothDelaySec() * 1000)) {
      seeking_ = false;
      SmoothingOn();
      ports_.load->Restart();
      RefreshTrayStatus();
      if (!paused_) Osd(StatusText(), OsdKind::Running);
    }
  } else if (now - lastLoadSampleMs_ >= 950) {
    lastLoadSampleMs_ = now;
    ports_.load->TakeSample();
  }
  // The ZIR index found the video too slow for its set-up: it is set up again lighter, and what the old
  // script reports no longer counts.
  if (setUpLighter_) {
    setUpLighter_ = false;
    StopWatching();
    return;
  }
  // 7. A long pause, or another player that plays, gives the decoder its plain source back.
  if (paused_) {
    const bool longPause = pauseDelaySec_ > 0 && pauseDelaySec_ < ports_.load->RunningPeriodSeconds();
    if (longPause || (cfg_.multiPlayersSupport && link_.SecondPlayerProbe())) {
      link_.ReopenTrick();
      link_.ForgetCurrent();
      frameSample_ = -1;
      return;
    }
  }
  // 8.
  frameSample_ = valid ? value : frameSample_;
  frameSampleMs_ = now;
}

double PlaybackWatcher::StopSmoothDelaySec() { return ReadDecimal(settings_, setting::StopSmoothDelayOnRewind); }

void PlaybackWatcher::OnSeek(const char* direction) {
  ports_.load->Restart();
  ports_.rateMonitor->ClearPending();
  if (!suspended_) {
    const int64_t position = link_.Position();
    const int64_t duration = link_.GetParam(ffparam::kDuration);
    log_.Line("===== " + T(direction) + " " + ClockText(position) + " / " + ClockText(duration > 0 ? duration : -1));
    failed_ = false;
    const double delay = StopSmoothDelaySec();
    if (delay == 0) {
      wrapper_.IssueMain();
    } else if (delay > 0) {
      seekMs_ = clock_.MonotonicMs();
      if (!seeking_) {
        seeking_ = true;
        SmoothingOff();
        RefreshTrayStatus();
        if (!paused_) Osd(StatusText(), OsdKind::Error);
      }
    }
  }
  ports_.rateMonitor->ClearAveraging();
  lastLoadSampleMs_ = clock_.MonotonicMs();
}

bool PlaybackWatcher::WatchRate() {
  RateTick t;
  t.reading = static_cast<double>(link_.FrameRateX1000()) / 1000;
  t.deltaFps = deltaFps_;
  // The tray menu toggles the switch while a video plays; once per averaging window is soon enough.
  if (rateTicks_++ % 10 == 0) frameDoubling_ = ReadBool(settings_, setting::EFrameDoubling);
  t.frameDoubling = frameDoubling_;
  t.indexA = ports_.load->IndexA();
  t.indexB = ports_.load->IndexB();
  const RateStep step = ports_.rateMonitor->Step(session_, t);
  if (step.rateChanged) ports_.view->RefreshTrayText();
  if (step.warnDoubling || step.warnVariable) Osd(step.osdText, OsdKind::Plain);
  if (step.clearOsd) ports_.view->HideOsd();
  if (!step.reapply) return false;
  return ReapplyRate();
}

bool PlaybackWatcher::ReapplyRate() {
  // The candidate for the rate that now holds; the ratio in force is kept to compare with.
  MediaInfo& m = session_.media;
  const int32_t keptNum = m.num, keptDen = m.den;
  const std::string current = session_.optProfile;
  const ProfileChoiceInput in = ChoiceInput();
  const ProfileChoiceSettings cs = ReadProfileChoiceSettings(settings_, cfg_.global);
  const std::string candidate = profile_.Choose(in, cs);
  RateConversion conversion;
  if (candidate == current || keptNum == 1) conversion = profile_.ApplyConversion(candidate, in, cs);
  else conversion.num = keptNum, conversion.den = keptDen;
  const bool apply = (conversion.num > 1 && candidate != current) || conversion.num != keptNum ||
                     conversion.den != keptDen;
  if (!apply) {
    ports_.rateMonitor->MarkSteady();
    return false;
  }
  ports_.rateMonitor->CloseRecord();
  ports_.crop->ApplyCropAndStretch(session_);
  ChooseProfile();
  PublishMediaInfo(fs_, cfg_.folders.Settings() + "MediaInfo.ini", session_);
  ports_.commands->RunManagerCommand(PlayArguments());
  wrapper_.IssueMain();
  SetTray(tray::kPlaying, T(kPlayingText));
  ports_.view->RefreshTrayText();
  WriteVideoReport();
  ports_.view->RefreshProfileMenu();
  const std::string status = StatusText();
  Osd(status, OsdKind::Running);
  log_.Line("===== " + status);
  log_.ResetInterval();
  return true;
}

// The reports the "play" command and the wrapper leave in the Logs folder. True when the tick ends here.
bool PlaybackWatcher::TakeScriptReports() {
  const std::string& root = cfg_.folders.settingsRoot;
  // The "play" command's own failure.
  if (auto wsf = TakeResultFile(fs_, root + kWsfErrorFile); wsf && !wsf->empty()) {
    failed_ = true;
    RefreshTrayStatus();
    Osd(StatusText(), OsdKind::Error);
    const std::string text = AnsiToUtf8(*wsf, cfg_.oemCodePage);
    Ask(T(kFailedText) + "! " + T("Ошибка скрипта") + ":" + "\r\n" + text, mb::kOk | mb::kIconExclamation, false);
  }
  // The script's error, caught by the wrapper.
  if (auto avs = TakeResultFile(fs_, root + kAvsErrorFile)) {
    const std::string text = AnsiToUtf8(*avs);
    switch (ClassifyAvsError(text)) {
      case AvsErrorKind::GpuOutOfMemory: {
        log_.Line(T("Обработана ошибка скрипта: нехватка видеопамяти. GPU-ускорение отключено") + "\r\n" + text);
        const int64_t current = ReadInt(settings_, setting::zir_libflowgpu);
        WriteSetting(settings_, setting::zir_libflowgpu, gpu_.SwitchOff(current));
        ports_.view->RefreshMenuSwitches();
        ports_.light->WriteHardwareSection();
        StopWatching();
        const std::string status = T("GPU-ускорение (OpenCL)") + ": " + T("Выкл.");
        if (link_.Alive()) Osd(status, OsdKind::Plain);
        return true;
      }
      case AvsErrorKind::ScriptError:
        if (!failed_) {
          failed_ = true;
          RefreshTrayStatus();
          Osd(T("Ошибка скрипта") + "\r\n" + StatusText(), OsdKind::Error);
          ports_.load->Restart();
          ports_.view->RefreshTrayText();
        }
        break;
      case AvsErrorKind::FrameSizeNote:
        log_.Line(text);
        break;
    }
  }
  return false;
}

bool PlaybackWatcher::ReadBack() {
  const std::string& root = cfg_.folders.settingsRoot;
  if (results_.LookNow(root + "Logs", clock_.MonotonicMs()) && TakeScriptReports()) return true;
  // The sample aspect, once per decoder window.
  const std::string sarPath = root + kSarFile;
  MediaInfo& m = session_.media;
  if (m.measuredWindow != link_.CurrentWindow() && measurer_.WaitForNonEmptyFile(sarPath, pump_)) {
    std::string bytes;
    fs_.ReadFile(sarPath, bytes);
    const SarReading sar = ParseSarFile(bytes);
    const double old = m.sarValue;
    m.sarText = sar.text;
    m.sarValue = sar.value;
    m.measuredWindow = link_.CurrentWindow();
    ports_.crop->Recompute(session_);
    if (SarChanged(old, sar.value)) {
      ports_.diagnostics->Write();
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
  setUpLighter_ = false;
  ports_.rateMonitor->CloseRecord();
  log_.Line("RefreshZIR");
  ports_.ffdshow->RemoteSetup();
  ports_.load->ResetMeasuring();
  ports_.load->Restart();
  // Waiting's timers, also when the manager stays suspended: Timer1 watches for the next video.
  ApplyTimers(TimersOf(WatchState::Waiting));
  delayAccumulated_ = 0;
  const std::string text = T(suspended_ ? kSuspendedText : kWaitingText);
  SetTray(suspended_ ? tray::kStopped : tray::kWaiting, text);
  if (suspended_) suspendedFrom_ = WatchState::Waiting;
  machine_.MoveTo(suspended_ ? WatchState::Suspended : WatchState::Waiting);
  if (!alive) {
    ports_.rateMonitor->VideoOver();
    log_.Line("===== " + text + "\r\n");
    log_.ResetInterval();
    // The GPU switch the out-of-memory fall-back turned off comes back once the video is over.
    if (auto undo = gpu_.TakeUndo()) {
      WriteSetting(settings_, setting::zir_libflowgpu, *undo);
      ports_.view->RefreshMenuSwitches();
      ports_.light->WriteHardwareSection();
    }
  }
}

void PlaybackWatcher::SetSuspended(bool on) {
  if (on == suspended_) return;
  if (on) {
    suspendedWindow_ = link_.CurrentWindow();
    link_.ReopenTrick();
    pump_.PumpedWait(100);
    SmoothingOff();
    ports_.load->Reset();
    suspended_ = true;
    Enter(WatchState::Suspended);
    SetTray(tray::kStopped, T(kSuspendedText));
    Osd(T(kSuspendedText), OsdKind::Error);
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
  if (WaitingSide()) {
    Enter(WatchState::Waiting);
    SetTray(tray::kWaiting, T(kWaitingText));
  } else {
    Enter(WatchState::Playing);
    SetTray(tray::kPlaying, T(kPlayingText));
  }
}

void PlaybackWatcher::EnterStopped() {
  if (!suspended_) suspendedWindow_ = link_.CurrentWindow();
  suspended_ = true;
  Enter(WatchState::Suspended);
  SetTray(tray::kStopped, T(kSuspendedText));
}

std::string PlaybackWatcher::StatusText() const {
  // The tray's status: its state text, and while playing with a profile the conversion it makes.
  std::string text = trayText_;
  if (trayState_ == tray::kPlaying && !session_.optProfile.empty() && session_.media.den != 0)
    text += "\r\n" + session_.ConversionText();
  // The features in force, so the user sees on screen why the picture runs at half the source rate.
  if (trayState_ == tray::kPlaying && settings_.Manager().ReadBool("main", "DropEven", false))
    text += "\r\n" + T("Пропустить каждый второй кадр");
  return text;
}

void PlaybackWatcher::RefreshTrayStatus() {
  if (WaitingSide()) {
    SetTray(suspended_ ? tray::kStopped : tray::kWaiting,
            T(refused_ ? kFailedText : suspended_ ? kSuspendedText : kWaitingText));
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
  } else if (session_.autoCrop.empty() || session_.autoCrop[0] != '.') {
    // While the crop detection runs its animation holds the icon (under the same playback text).
    SetTray(tray::kPlaying, T(kPlayingText));
  }
}

}  // namespace zir
