#include "watcher/video_set_up.h"

#include "app/manager_command.h"
#include "common/codepage.h"
#include "common/declaration_line.h"
#include "common/outside_text.h"
#include "common/text.h"
#include "playerlink/pipe_record.h"
#include "profiles/engine_settings.h"

namespace zir {

using namespace watchtext;

namespace {
constexpr int kFailedMeasuresBeforePause = 2;
}  // namespace

bool EnsurePrepareScript(FileSystem& fs, const Folders& folders) {
  const std::string target = folders.Avs() + "prepare.avs";
  if (fs.FileExists(target)) return true;
  if (!fs.DirExists(folders.Avs())) fs.CreateDir(folders.Avs());
  return fs.CopyFile(folders.Resources() + "AVS\\prepare.avs", target, true);
}

VideoSetUp::VideoSetUp(WatchContext& c, const Translator& tr, CurrentProfile& profile, const SetUpPorts& ports)
    : c_(c), tr_(tr), profile_(profile), ports_(ports),
      measurer_(c.link, c.fs, c.clock, c.log, c.cfg.folders.Temp()), wrapper_(c.link, c.cfg.folders.settingsRoot) {
  measurer_.SetLimits(c.cfg.measureLimits);
}

void VideoSetUp::Run() {
  running_ = true;
  againAsked_ = false;
  const bool playing = RunSteps();
  running_ = false;
  // A menu pick that came while the steps waited read nothing of them: the video is set up again. A set-up
  // that did not end playing reads the settings afresh next time anyway.
  if (playing && againAsked_) {
    c_.log.Line("T1T: a setting changed during the set-up; the video is set up again");
    c_.moves.StopWatching();
  }
  againAsked_ = false;
}

bool VideoSetUp::RunSteps() {
  c_.moves.Enter(WatchState::Configuring);
  Begin();
  // How this decoder window takes text, before any text goes to it: measuring already sends the grab
  // folder or the display's file name as text.
  measurer_.EncodingProbe(c_.pump);
  if (!Measure()) return false;
  if (RefuseSixtyFourBit()) return false;
  ClearLastScripts();
  PrepareFilter();
  if (!ReadVideo()) return false;
  DetectCropAndStereo();
  ChooseProfile();
  AnnounceConfiguring();
  if (!Publish()) return false;
  if (!RunPlayCommand()) return false;
  StartPlaying();
  return c_.moves.State() == WatchState::Playing;
}

void VideoSetUp::NoDecoder() {
  ports_.crop->RedoStereoDetection();
  ports_.profileWindows->RefreshEditor();
}

void VideoSetUp::Begin() {
  // The decoder plays its plain source while the video is measured and set up.
  c_.ports.load->ClearMemoryGrowthMark();
  SmoothingOff();
  c_.session.media.fileName.clear();
  c_.ports.load->Restart();
}

bool VideoSetUp::Measure() {
  const MeasureMethod method = ChooseMeasureMethod(ReadInt(c_.settings, setting::VarChkDimAndFps),
                                                   ports_.ffdshow->VersionText());
  wrapper_.SetRecordSar(method != MeasureMethod::Osd);
  MeasureResult r;
  {
    TimersOff off({&c_.timer1, &c_.timer2, &c_.timer3});
    // The measurer asks whether the player still advances through the watcher's frame-counter sample.
    struct WatcherStall : PlaybackStall {
      explicit WatcherStall(WatchContext& c) : context(c) {}
      bool Stalled() override { return context.StallTest(); }
      WatchContext& context;
    } stall(c_);
    r = method == MeasureMethod::Osd ? measurer_.FromOsd(c_.session.media, c_.pump, stall)
                                     : measurer_.Grab(c_.session.media, c_.pump, stall);
  }
  if (r == MeasureResult::Paused) HandlePausedPlayer(method == MeasureMethod::Osd);
  if (r == MeasureResult::DecoderGone) c_.moves.ReturnToWaiting();
  // The display dump brings the sample aspect with it: crop and stereo again with it. The window is
  // recorded first, or the stereo step would take the aspect for another window's and drop it.
  if (method == MeasureMethod::Osd && r == MeasureResult::Ok) {
    NoteDecoderWindow();
    ports_.crop->Detect(c_.session);
  }
  if (r == MeasureResult::Ok && c_.session.media.FPS != 0) {
    failedMeasures_ = 0;
    return true;
  }
  // A failed measurement is tried again on the next tick, once: a decoder that keeps giving nothing (or
  // nothing a video can have) is passed by for pauses that grow, as one that does not answer.
  if (r == MeasureResult::Ok || r == MeasureResult::Failed) {
    const uint64_t window = c_.link.CurrentWindow();
    failedMeasures_ = window == failedWindow_ ? failedMeasures_ + 1 : 1;
    failedWindow_ = window;
    if (failedMeasures_ >= kFailedMeasuresBeforePause) c_.link.PassBy();
  }
  c_.moves.RetryOnNextWaitTick();
  return false;
}

bool VideoSetUp::RefuseSixtyFourBit() {
  c_.link.SetOsdClearedMark();
  if (!c_.link.PlayerIs64Bit() || c_.cfg.x64Mode) return false;
  c_.marks.refused = true;
  c_.session.media.ExAspect = 1.0;
  c_.moves.Enter(WatchState::Refused);
  c_.moves.RefreshTrayStatus();
  const std::string status = c_.status.StatusText();
  Osd("x64 applications are not supported\r\n" + status, OsdKind::Error);
  c_.ports.load->Restart();
  c_.log.Line("===== \r\nx64 applications are not supported\r\n" + status);
  c_.log.ResetInterval();
  c_.ports.view->RefreshTrayText();
  return true;
}

void VideoSetUp::ClearLastScripts() {
  // The script of the last video and its reports go.
  const std::string& root = c_.cfg.folders.settingsRoot;
  for (const char* name : {"AVS\\ffdShow.avs", kWsfErrorFile, kAvsErrorFile, kSarFile}) DeleteWithWait(root + name);
}

void VideoSetUp::PrepareFilter() {
  const EngineSettings engine = ReadEngineSettings(c_.settings);
  const int64_t deinterlace = wrapper_.Prepare(EngineSetupParams(engine, c_.cfg.logicalProcessors), engine.VDelay);
  c_.session.decoderDeinterlace = deinterlace != 0;
  c_.ports.view->DeinterlaceState(deinterlace);
}

bool VideoSetUp::ReadVideo() {
  c_.log.MarkNow();
  c_.log.Line("T1T: " + T("начало"));
  ports_.monitors->Refresh(c_.session);
  c_.log.Line("T1T: GetAllMediaParams");
  const std::string reported = c_.link.SourceFileName();
  SetMediaFile(c_.session.media, reported);
  // A decoder that failed to name its file is given up: nothing is published or run for it.
  if (!c_.link.Alive()) {
    c_.moves.ReturnToWaiting();
    return false;
  }
  if (!FitsTextPlace(reported, TextPlace::Quoted)) {
    RefuseFileName(reported);
    return false;
  }
  ports_.crop->FetchManualCrop(c_.session);
  return true;
}

void VideoSetUp::RefuseFileName(const std::string& reported) {
  // No Windows file name holds a line break, another control character or a double quote: such a name would
  // write lines of its own into MediaInfo.ini, CropByHand.txt and the scripts. The video is not smoothed,
  // and stays refused until it ends.
  c_.log.Line("T1T: " + T(kBadFileName) + ": " + TextFileForm(reported));
  c_.session.media.fileName.clear();
  c_.session.media.filePath.clear();
  c_.marks.refused = true;
  c_.moves.Enter(WatchState::Refused);
  c_.moves.RefreshTrayStatus();
  Osd(T(kBadFileName) + "\r\n" + c_.status.StatusText(), OsdKind::Error);
  c_.ports.load->Restart();
}

void VideoSetUp::NoteDecoderWindow() {
  VideoSession& s = c_.session;
  // A new decoder window: the crop request is read again and the old result forgotten.
  if (c_.link.CurrentWindow() == s.configuredWindow) return;
  s.autoCropRequest = ReadBool(c_.settings, setting::AutoCrop);
  s.configuredWindow = c_.link.CurrentWindow();
  ports_.crop->ClearResult(s);
}

void VideoSetUp::DetectCropAndStereo() {
  VideoSession& s = c_.session;
  NoteDecoderWindow();
  // The samples taken so far measured the plain source; the waiting timer is off while configuring.
  c_.ports.load->Reset();
  ports_.crop->Detect(s);
  ports_.crop->RefreshManualCropWindow();
  c_.log.Line("T1T: SettingsPrepare");
  ports_.crop->ApplyCropAndStretch(s);
  c_.marks.frameSample = -1;
  c_.ports.load->Reset();
}

void VideoSetUp::ReapplyCrop() {
  ChooseProfile();
  PublishMediaInfo(c_.fs, MediaInfoPath(), c_.session);
  ports_.commands->RunManagerCommand(PlayArguments());
  if (c_.session.media.CropParams != "0:0:0:0") wrapper_.IssueMain();
  WriteVideoReport();
  c_.status.SetTray(tray::kPlaying, T(kPlaying));
  const std::string status = c_.status.StatusText();
  Osd(status, OsdKind::Running);
  c_.log.Line("===== " + status);
}

void VideoSetUp::CropModeChanged() {
  ports_.crop->ApplyCropAndStretch(c_.session);
  PublishMediaInfo(c_.fs, MediaInfoPath(), c_.session);
}

ProfileChoiceInput VideoSetUp::ChoiceInput() {
  ProfileChoiceInput in = ChoiceInputOf(c_.session, ports_.reclock->Active());
  // With ReClock in use the ratio search needs the speed changes it accepts; without them its window would
  // be empty.
  in.reclockSpeedUp = static_cast<int32_t>(ports_.reclock->SpeedupPercent());
  in.reclockSlowDown = static_cast<int32_t>(ports_.reclock->SlowdownPercent());
  in.frameRateChanged = ports_.rateMonitor->RateChanged();
  return in;
}

void VideoSetUp::ChooseProfile() {
  VideoSession& session = c_.session;
  const ProfileChoiceInput in = ChoiceInput();
  const ProfileChoiceSettings s = ReadProfileChoiceSettings(c_.settings, c_.cfg.global);
  ProfileChoiceResult choice = profile_.Prepare(in, s);
  // The lighter set-up belongs to the video it was taken for, and holds only while the switch is on.
  const std::string video = std::to_string(c_.link.CurrentWindow()) + "|" + session.media.fileName;
  if (session.lighterVideo != video) {
    session.ForgetLighterSetUp();
    session.lighterVideo = video;
  }
  ChooseLightWork(in, s, choice);
  if (session.lighterSteps > 0 && ReadBool(c_.settings, setting::AutoLighten)) {
    int taken = 0;
    const LightSetting light = Lighter(LightChoicesOfProgram(), BaseLightSetting(), session.lighterSteps, in, s, taken);
    ApplyLightSetting(light, in, s, choice);
  }
  ApplyProfileChoice(choice, session);
  ports_.light->Compute(session);
}

LightChoices VideoSetUp::LightChoicesOfProgram() {
  return ReadLightChoices(c_.fs, c_.cfg.folders.program + "ProfileCfgAll\\MVAll");
}

LightSetting VideoSetUp::OwnLightSetting() { return LightSetting{profile_.OwnExDwnResize(), profile_.OwnExMulti()}; }

LightSetting VideoSetUp::BaseLightSetting() {
  const VideoSession& s = c_.session;
  return s.lightWork ? LightSetting{s.lightWorkSize, s.lightWorkRatio} : OwnLightSetting();
}

void VideoSetUp::ChooseLightWork(const ProfileChoiceInput& in, const ProfileChoiceSettings& s,
                                 ProfileChoiceResult& choice) {
  VideoSession& session = c_.session;
  session.ForgetLightWork();
  IniFile* profile = profile_.File();
  if (choice.OptProfile.empty() || !profile || choice.conversion.num == choice.conversion.den) return;
  auto key = [&](const char* name, const char* def) {
    return Trim(StripInterfaceTag(profile->ReadString("main", name, def)));
  };
  // Only the MVTools2 chain is modelled: with the method's module in Plugins\ the module does the work.
  RealTimeInput rt;
  rt.keys = MvProfileKeysOf(key);
  const bool x64 = c_.link.PlayerIs64Bit();
  if (c_.fs.FileExists(c_.cfg.folders.program + (x64 ? "Plugins\\x64\\" : "Plugins\\") +
                       InterpolationModuleFile(rt.keys.method)))
    return;
  // Without the quick test's mark the machine's speed is unknown.
  const int64_t mark = c_.settings.Manager().ReadInt("main", "CPU_mark", 0);
  if (mark <= 0) return;
  rt.dropEven = c_.settings.Manager().ReadBool("main", "DropEven", false);
  rt.runner.cpuMark = static_cast<int>(std::min<int64_t>(mark, 1000000000));
  rt.runner.processors = std::max(1, c_.cfg.logicalProcessors);
  // AviSynth+ runs the chain on the engine's threads (Prefetch); AviSynth 2.6 in the filter's one thread.
  const int64_t threads = EngineThreadCount(ReadEngineSettings(c_.settings), rt.runner.processors);
  rt.runner.threads = ports_.environment->AvisynthPlus() ? static_cast<int>(std::clamp<int64_t>(threads, 1, 256)) : 1;

  const RealTimeChoice work = ChooseRealTimeWork(rt, LightChoicesOfProgram(), OwnLightSetting(), in, s);
  if (work.steps == 0) return;
  ApplyLightSetting(work.setting, in, s, choice);
  session.lightWork = true;
  session.lightWorkSize = work.setting.exDwnResize;
  session.lightWorkRatio = work.setting.exMulti;
  session.media.MvBlockSize = work.lighter.block;
  session.media.MvPel = work.lighter.pel;
  session.media.MvByBlock = work.lighter.blocks;
  const std::string form = DescribeMvLighter(work.lighter);
  session.lightWorkText = (form.empty() ? "" : form + ", ") + DescribeLightSetting(work.setting, in, s);
  auto fps = [](double v) { return FormatDecimal(v, 1) + " fps"; };
  session.lightWorkReason =
      T("с профилем ожидалось") + " " + fps(work.before) + ", " + T("нужно") + " " + fps(work.needed) + " (" +
      FormatDecimal(kRealTimeMargin, 1) + " x Fres; CPU_mark " + std::to_string(mark) + ", " + T("потоков") + " " +
      std::to_string(rt.runner.threads) + "); " + T("выбрано") + ": " + session.lightWorkText + ", " +
      T("ожидается") + " " + (work.expected >= 1e8 ? std::string("1:1") : fps(work.expected)) +
      (work.reached ? "" : " (" + T("легче некуда") + ")");
  c_.log.Line("RealTime: " + T("Не хватит производительности") + ", " + T("видео настраивается легче") + ": " +
              session.lightWorkReason);
}

bool VideoSetUp::TakeLighterStep() {
  VideoSession& session = c_.session;
  if (!ReadBool(c_.settings, setting::AutoLighten)) return false;
  const ProfileChoiceInput in = ChoiceInput();
  const ProfileChoiceSettings s = ReadProfileChoiceSettings(c_.settings, c_.cfg.global);
  const LightChoices choices = LightChoicesOfProgram();
  int taken = 0;
  const LightSetting now = Lighter(choices, BaseLightSetting(), session.lighterSteps, in, s, taken);
  const std::optional<LightSetting> next = NextLighter(choices, now, in, s);
  if (!next) {
    // Said once a video: the warning itself keeps coming while the machine cannot keep up.
    if (!session.lightestReached)
      c_.log.Line("AutoLighten: " + T("облегчать настройку видео больше некуда") + ": " + DescribeLightSetting(now, in, s));
    session.lightestReached = true;
    return false;
  }
  session.lighterSteps = taken + 1;
  const std::string what = DescribeLightSetting(*next, in, s);
  c_.log.Line("AutoLighten: " + T("Не хватает производительности") + ", " + T("видео настраивается легче") + ": " + what);
  Osd(T("Не хватает производительности") + "\r\n" + T("видео настраивается легче") + ": " + what, OsdKind::Plain);
  return true;
}

bool VideoSetUp::ReapplyRate() {
  // The candidate for the rate that now holds; the ratio in force is kept to compare with.
  MediaInfo& m = c_.session.media;
  const int32_t keptNum = m.num, keptDen = m.den;
  const std::string current = c_.session.optProfile;
  const ProfileChoiceInput in = ChoiceInput();
  const ProfileChoiceSettings cs = ReadProfileChoiceSettings(c_.settings, c_.cfg.global);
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
  ports_.crop->ApplyCropAndStretch(c_.session);
  ChooseProfile();
  PublishMediaInfo(c_.fs, MediaInfoPath(), c_.session);
  ports_.commands->RunManagerCommand(PlayArguments());
  wrapper_.IssueMain();
  c_.status.SetTray(tray::kPlaying, T(kPlaying));
  c_.ports.view->RefreshTrayText();
  WriteVideoReport();
  c_.ports.view->RefreshProfileMenu();
  const std::string status = c_.status.StatusText();
  Osd(status, OsdKind::Running);
  c_.log.Line("===== " + status);
  c_.log.ResetInterval();
  return true;
}

void VideoSetUp::AnnounceConfiguring() {
  Osd(T(kConfiguring), OsdKind::Preparing);
  c_.status.SetTray(tray::kConfiguring, T(kConfiguring));
  const std::string status = c_.status.StatusText();
  Osd(status, OsdKind::Preparing);
  c_.log.Line("T1T: " + status);
  c_.log.ResetInterval();
}

bool VideoSetUp::Publish() {
  const std::string path = MediaInfoPath();
  if (!PublishMediaInfo(c_.fs, path, c_.session)) {
    // The scripts would read the last video's file: this video fails, and stays failed until it ends.
    const std::string reason = c_.fs.LastErrorText();
    c_.log.Line("T1T: " + T("Не удалось записать файл") + " " + path + ": " + (reason.empty() ? "?" : reason));
    c_.marks.refused = true;
    c_.moves.Enter(WatchState::Refused);
    c_.moves.RefreshTrayStatus();
    Osd(T("Не удалось записать файл") + " MediaInfo.ini\r\n" + c_.status.StatusText(), OsdKind::Error);
    c_.ports.load->Restart();
    return false;
  }
  if (RefreshRateCheck() && !c_.marks.suspended) return true;
  c_.moves.WaitForPlayerToGo();
  return false;
}

bool VideoSetUp::RunPlayCommand() {
  c_.log.Line("T1T: WriteAllMediaParamsToIni");
  // A command that did not start or outlived its limit: the runner has stopped smoothing.
  if (!ports_.commands->RunManagerCommand(PlayArguments())) return false;
  if (c_.link.Alive()) return true;
  c_.moves.Enter(WatchState::Waiting);
  return false;
}

void VideoSetUp::StartPlaying() {
  // The main wrapper imports the script the command wrote; the filter goes on if it is off.
  wrapper_.IssueMain();
  c_.status.SetTray(tray::kPlaying, T(kPlaying));
  c_.marks.paused = c_.marks.seeking = c_.marks.failed = false;
  if (c_.link.GetParam(ffparam::kAvsOn) == 0) SmoothingOn();
  c_.moves.Enter(WatchState::Playing);
  c_.ports.view->RefreshTrayText();
  WriteVideoReport();
  c_.ports.view->RefreshProfileMenu();
  ports_.profileWindows->AnnounceActiveProfile();
  const std::string status = c_.status.StatusText();
  Osd(status, OsdKind::Running);
  c_.log.Line("===== " + status);
  c_.log.ResetInterval();
  // Read now: the menu changes the priority while the manager runs.
  c_.link.RaisePlayerPriority(static_cast<int>(ReadInt(c_.settings, setting::PriorityPlayer)));
  pauseDelaySec_ = static_cast<int>(ReadInt(c_.settings, setting::DisableSmoothnessOnPauseDelay));
  deltaFps_ = ReadDecimal(c_.settings, setting::deltaFPS);
}

void VideoSetUp::WriteVideoReport() {
  VideoReport r = VideoReportOf(c_.session);
  // With ReClock in the player the video plays at ReClock's rate, not at the converted one.
  r.resultFps = ports_.reclock->ResultingRate(c_.session.media.Fres, c_.session.media.MonFreqD3D);
  r.profileName = profile_.Name();
  std::string text;
  if (!r.profileName.empty() && c_.fs.ReadFile(c_.cfg.folders.Profiles() + r.profileName, text))
    r.profileText = AnsiToUtf8(text);
  zir::WriteVideoReport(c_.fs, c_.cfg.folders.Logs(), r, tr_);
}

void VideoSetUp::HandlePausedPlayer(bool showTray) {
  c_.ports.load->MarkPauseSample();
  if (showTray) c_.status.SetTray(tray::kPlayerPaused, T(kPlayerPaused));
  c_.log.Line("===== " + T(kPlayerPaused) + "\r\n");
  c_.moves.RefreshTrayStatus();
  // Another decoder that plays takes over.
  if (c_.cfg.multiPlayersSupport && c_.link.SecondPlayerProbe()) c_.moves.SecondPlayerTakesOver();
}

bool VideoSetUp::DeleteWithWait(const std::string& path) {
  c_.fs.DeleteFile(path);
  for (int waited = 0; c_.fs.FileExists(path); waited += 10) {
    if (waited >= c_.cfg.deleteWaitMs) {
      c_.status.ShowError(path + "\r\n" + T("Не удалось удалить файл"));
      return false;
    }
    c_.pump.PumpedWait(10);
    c_.fs.DeleteFile(path);
  }
  return true;
}

bool VideoSetUp::RefreshRateCheck() {
  zir::RefreshRateCheck check;
  check.chkDeltaFps = ParseMeasuredDecimal(ReadText(c_.settings, setting::ChkDeltaFPS));
  check.reclockActive = ports_.reclock->Active();
  check.reclockSlowdownPercent = ports_.reclock->SlowdownPercent();
  check.Fres = c_.session.media.Fres;
  check.monFreqD3D = c_.session.media.MonFreqD3D;
  double excess = 0;
  // An unknown monitor rate cannot be compared with.
  if (check.monFreqD3D <= 0 || !RefreshRateQuestionNeeded(check, &excess)) return true;
  const int answer =
      c_.status.Ask(T("Выходная частота кадров видео превышает частоту обновления монитора на") + " " +
                        FormatMediaDouble(RoundTo(excess, 3)) + " fps" + "\r\n" +
                        T("Продолжать воспроизведение видео с эффектом плавности?"),
                    mb::kYesNo | mb::kIconExclamation, false);
  if (answer == mb::kIdYes) return true;
  c_.moves.SetSuspended(true);
  c_.marks.autoResume = true;
  c_.ports.view->SuspendChecked(true);
  return false;
}

std::string VideoSetUp::PlayArguments() const {
  return ManagerCommandArguments("play", c_.cfg.folders.settingsRoot, ports_.environment->AvisynthPlus(),
                                 c_.link.PlayerIs64Bit());
}

void VideoSetUp::SmoothingOff() {
  c_.link.SetParam(ffparam::kVideoDelay, 0);
  c_.link.SetParam(ffparam::kAvsOn, 0);
}

void VideoSetUp::SmoothingOn() {
  const EngineSettings engine = ReadEngineSettings(c_.settings);
  c_.link.SetParam(ffparam::kVideoDelay, engine.VDelay);
  c_.link.SetParam(ffparam::kAvsOn, 1);
  c_.session.media.fpsSum = 0;
  c_.session.media.fpsCount = 0;
  ports_.profileWindows->RegenerateOverride();
  ports_.crop->RefreshManualCropWindow();
}

}  // namespace zir
