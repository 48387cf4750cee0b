// The playback watcher: the three timers of the main form. Timer1 waits for a decoder, lets the start
// delay pass and runs the configuration steps; Timer2 guards the playing video; Timer3 reads back what
// the scripts report. The watcher only sequences: each step belongs to the subsystem that owns it and is
// reached through that subsystem's port (WatcherPorts), and the video session it passes along belongs to
// the media analysis. Everything runs on the GUI thread; the waits pump messages with the three timers
// off, so no handler re-enters itself.
#pragma once
#include <cstdint>
#include <string>

#include "app/folders.h"
#include "app/log.h"
#include "app/reporter.h"
#include "app/settings.h"
#include "app/settings_catalogue.h"
#include "app/video_report.h"
#include "common/null_port.h"
#include "common/translate.h"
#include "filterchain/encode_export.h"
#include "filterchain/ffdshow_setup.h"
#include "filterchain/monitors.h"
#include "filterchain/wrapper_script.h"
#include "maintenance/command_runner.h"
#include "maintenance/environment_check.h"
#include "maintenance/update_check.h"
#include "media/crop_and_stereo.h"
#include "media/frame_rate_monitor.h"
#include "media/measure.h"
#include "media/video_session.h"
#include "media/zuvadavovad.h"
#include "performance/load_sampler.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/message_pump.h"
#include "platform/timer.h"
#include "playerlink/decoder_events.h"
#include "playerlink/engine_pipe.h"
#include "profiles/lighten.h"
#include "profiles/profile_choice.h"
#include "profiles/profile_windows.h"
#include "ui/playback_view.h"
#include "watcher/decoder_link.h"
#include "watcher/watch_state.h"

namespace zir {

// The steps other subsystems own, each behind its port. A port left as it is stays the subsystem's
// do-nothing stand-in until the subsystem is built.
struct WatcherPorts {
  LoadSampler* load = NullPort<NullLoadSampler>();
  CropAndStereo* crop = NullPort<NullCropAndStereo>();
  Zuvadavovad* light = NullPort<NullZuvadavovad>();
  FrameRateMonitor* rateMonitor = NullPort<NullFrameRateMonitor>();
  Monitors* monitors = NullPort<NullMonitors>();
  ReClock* reclock = NullPort<NullReClock>();
  EncodeExport* encode = NullPort<NullEncodeExport>();
  FfdshowSetup* ffdshow = NullPort<NullFfdshowSetup>();
  CommandRunner* commands = NullPort<NullCommandRunner>();
  UpdateCheck* updates = NullPort<NullUpdateCheck>();
  EnvironmentCheck* environment = NullPort<NullEnvironmentCheck>();
  EnginePipe* pipe = NullPort<NullEnginePipe>();
  ProfileWindows* profileWindows = NullPort<NullProfileWindows>();
  DiagnosticFile* diagnostics = NullPort<NullDiagnosticFile>();
  PlaybackView* view = NullPort<NullPlaybackView>();
};

struct WatcherConfig {
  Folders folders;
  GlobalSettings global;
  bool x64Mode = false;
  bool multiPlayersSupport = true;
  int monNum = 0;
  int logicalProcessors = 1;
  int exWaitMs = 30000;
  unsigned oemCodePage = 866;
  MeasureLimits measureLimits;
  int deleteWaitMs = 3000;      // a script or result file that does not go away in this time is reported
  int sleepResumeLoopMs = 30000;
};

// AVS\prepare.avs, which the preparation wrapper imports, comes with the program: it is copied from the
// program folder's Resources\AVS when the settings root lacks it, never over the user's own copy.
bool EnsurePrepareScript(FileSystem& fs, const Folders& folders);

class PlaybackWatcher : public DecoderEvents {
 public:
  PlaybackWatcher(DecoderLink& link, Timer& timer1, Timer& timer2, Timer& timer3, MessagePump& pump, FileSystem& fs,
                  Clock& clock, Log& log, Reporter& reporter, SettingsFiles& settings, const Translator& tr,
                  CurrentProfile& profile, const WatcherConfig& config, const WatcherPorts& ports = {});

  void OnTimer(int id);
  void Timer1Timer();
  void Timer2Timer();
  void Timer3Timer();

  // Start-up: idle values, then (at the end of start-up) waiting.
  void ResetToIdle();
  // "RefreshZIR": back to waiting for the next video.
  void ReturnToWaiting();
  // The video is over (or must be set up again).
  void StopWatching();
  void SetSuspended(bool on);
  bool Suspended() const { return suspended_; }
  // The exit's temporarily-stopped state: the flag, the state and the tray, the decoder left alone.
  void EnterStopped();
  void ForgetFrameSample() { frameSample_ = -1; }

  // The ZIR index warned: with AutoLighten on, the playing video is set up again one step lighter than
  // before (for the rest of this video; the profile file stays as it is).
  void PlaybackTooSlow();
  // Set by the performance sampler when the measured rate drops to 0.1 or below and rises again.
  void SetPaused(bool on) { paused_ = on; }
  // Power messages.
  void SetSleeping(bool on) { sleeping_ = on; }
  void SetResumedFromSleep() { resumedFromSleep_ = true; }
  // Form1's messages from outside the timers: sleep, wake-up and a new display mode.
  void OnSuspend();
  void OnResume();
  void OnDisplayChange();
  // A required library failed to load: the next start delay is at least 5001 ms.
  void MarkLibraryLoadFailure() { libraryFailureDelay_ = true; }
  void SetClosing() { closing_ = true; }
  // The manager opened a video itself and waits for its player (`window`).
  void ExpectOpenedVideo(uint64_t window);
  // The manual crop window opened or closed: the playing video's crop again, and MediaInfo.ini with it.
  void CropModeChanged();

  // DecoderEvents: what the player link reports.
  void DecoderGone() override;
  void RefusedPlayerGone() override;
  void PlayerFound() override { ports_.load->Restart(); }
  void PlayerAccepted(const std::string& playerFolder) override {
    const std::string failure = ports_.environment->CheckAvisynthLocation(playerFolder);
    if (failure.empty()) return;
    ports_.view->ShowOsd(failure, OsdKind::Error);
    MarkLibraryLoadFailure();
  }
  void ReClockInPlayer() override { ports_.reclock->ReadSpeeds(); }

  WatchState State() const { return machine_.State(); }
  const WatchMachine& Machine() const { return machine_; }
  const VideoSession& Session() const { return session_; }
  bool Failed() const { return failed_; }
  bool Seeking() const { return seeking_; }
  int DisableSmoothnessOnPauseDelay() const { return pauseDelaySec_; }

  // Switching smoothing off and on in the current decoder.
  void SmoothingOff();
  void SmoothingOn();
  // The tray state from the flags (suspended, failed, seeking, frame counter, paused).
  void RefreshTrayStatus();
  // The status the tray shows (and the screen repeats): the state text, with the rate conversion while
  // playing.
  std::string StatusText() const;
  // Delay target for the next video, from DelayOnPlayStart and the library-failure marker.
  int StartDelayTarget();

 private:
  std::string T(const std::string& ru) const { return tr_.Tr(ru); }
  bool StallTest();
  // Switches the timers as the state's row of the table says, and records the state.
  void Enter(WatchState s);
  void ApplyTimers(const StateTimers& t);
  // True on the waiting half of the watcher (no Timer2: waiting, delaying, configuring, refused), for the
  // suspended state the half it was suspended from.
  bool WaitingSide() const;

  // The configuration, step by step (Timer1's step 6).
  void Configure();
  void BeginConfiguration();
  bool Measure();
  bool RefuseSixtyFourBit();
  void ClearLastScripts();
  void PrepareFilter();
  bool ReadVideo();
  void DetectCropAndStereo();
  // The engine's reports of one tick: crop progress, and the set-up again once a crop is accepted.
  void TakeEngineReports();
  void ReapplyCrop();
  void ChooseProfile();
  ProfileChoiceInput ChoiceInput();
  LightChoices LightChoicesOfProgram();
  LightSetting OwnLightSetting();
  void AnnounceConfiguring();
  bool Publish();
  bool RunPlayCommand();
  void StartPlaying();

  void HandlePausedPlayer(bool showTray);
  void SecondPlayerTakesOver();
  bool DeleteWithWait(const std::string& path);
  bool RefreshRateCheck();
  std::string PlayArguments() const;
  void NoDecoderWindow();
  bool ReadBack();  // true when it returned the watcher to waiting
  bool TakeScriptReports();
  // Timer3's watch: the rate monitor's tick (true when it set the video up again), a seek.
  bool WatchRate();
  bool ReapplyRate();
  void OnSeek(const char* direction);
  double StopSmoothDelaySec();
  int Ask(const std::string& text, unsigned flags, bool error);
  void SetTray(int state, const std::string& text);
  void Osd(const std::string& text, OsdKind kind) { ports_.view->ShowOsd(text, kind); }
  void WriteVideoReport();

  DecoderLink& link_;
  Timer& t1_;
  Timer& t2_;
  Timer& t3_;
  MessagePump& pump_;
  FileSystem& fs_;
  Clock& clock_;
  Log& log_;
  Reporter& reporter_;
  SettingsFiles& settings_;
  const Translator& tr_;
  CurrentProfile& profile_;
  WatcherConfig cfg_;
  WatcherPorts ports_;
  WatchMachine machine_;
  WatchState suspendedFrom_ = WatchState::Waiting;
  VideoSession session_;
  VideoMeasurer measurer_;
  WrapperScript wrapper_;
  GpuFallback gpu_;
  ResultFolderWatch results_{fs_};
  int trayState_ = tray::kWaiting;
  // When the crop-measuring animation last moved the tray icon.
  static constexpr int64_t kCropFrameMs = 500;  // the pace of the other busy animations
  int64_t cropFrameMs_ = INT64_MIN / 2;
  std::string trayText_;

  int delayAccumulated_ = 0;
  bool libraryFailureDelay_ = false;
  int64_t frameSample_ = -1;
  int64_t frameSampleMs_ = 0;
  bool frameUnchanged_ = false;
  bool suspended_ = false, autoResume_ = false, paused_ = false, seeking_ = false, failed_ = false;
  // The video is refused until its decoder goes (a 64-bit player, MediaInfo.ini not written).
  bool refused_ = false;
  bool sleeping_ = false, resumedFromSleep_ = false, closing_ = false;
  uint64_t suspendedWindow_ = 0;
  int pauseDelaySec_ = 30;
  double deltaFps_ = 0;
  bool frameDoubling_ = false;
  int rateTicks_ = 0;
  int64_t seekMs_ = 0;
  int64_t lastTickLocalMs_ = 0;
  int64_t lastLoadSampleMs_ = 0;
  bool setUpLighter_ = false;  // AutoLighten took a step: Timer3 sets the video up again
  bool openRequest_ = false;
  uint64_t openWindow_ = 0;
  int openWaitedMs_ = 0;
};

}  // namespace zir
