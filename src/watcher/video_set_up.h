// The set-up of a video once its start delay is over: measuring, crop and stereo, the monitors, the
// profile choice and its lighter steps, the edge light, publishing MediaInfo.ini, the "play" command and
// the start of the smoothed playback. Each step takes the session and hands it on to the next; each step
// another subsystem owns is reached through that subsystem's port. The set-up runs again, in part, when the
// watch finds a crop, a new frame rate or a video too slow for its profile.
#pragma once
#include <optional>
#include <string>

#include "app/settings_catalogue.h"
#include "app/video_report.h"
#include "filterchain/ffdshow_setup.h"
#include "filterchain/monitors.h"
#include "filterchain/wrapper_script.h"
#include "maintenance/command_runner.h"
#include "maintenance/environment_check.h"
#include "media/crop_and_stereo.h"
#include "media/frame_rate_monitor.h"
#include "media/zuvadavovad.h"
#include "profiles/lighten.h"
#include "profiles/profile_choice.h"
#include "profiles/profile_windows.h"
#include "profiles/realtime_work.h"
#include "watcher/watch_context.h"

namespace zir {

struct SetUpPorts {
  CropAndStereo* crop = NullPort<NullCropAndStereo>();
  Zuvadavovad* light = NullPort<NullZuvadavovad>();
  Monitors* monitors = NullPort<NullMonitors>();
  ReClock* reclock = NullPort<NullReClock>();
  FfdshowSetup* ffdshow = NullPort<NullFfdshowSetup>();
  CommandRunner* commands = NullPort<NullCommandRunner>();
  EnvironmentCheck* environment = NullPort<NullEnvironmentCheck>();
  ProfileWindows* profileWindows = NullPort<NullProfileWindows>();
  FrameRateMonitor* rateMonitor = NullPort<NullFrameRateMonitor>();
};

// AVS\prepare.avs, which the preparation wrapper imports, comes with the program: it is copied from the
// program folder's Resources\AVS when the settings root lacks it, never over the user's own copy.
bool EnsurePrepareScript(FileSystem& fs, const Folders& folders);

class VideoSetUp {
 public:
  VideoSetUp(WatchContext& c, const Translator& tr, CurrentProfile& profile, const SetUpPorts& ports);

  // The whole set-up of the video the waiting timer found; it ends playing, refused, or back to waiting.
  void Run();
  // The set-up runs (its waits let the tray's messages through).
  bool Running() const { return running_; }
  // A setting changed while the set-up ran: the video it ends playing is set up again at once, with the
  // settings as they are now.
  void AskAgain() { againAsked_ = true; }
  // No decoder: the stereo window noted and the open profile editor are forgotten.
  void NoDecoder();
  // Switching smoothing off and on in the current decoder.
  void SmoothingOff();
  void SmoothingOn();
  // The main wrapper again: the decoder reads the published script anew.
  void IssueMain() { wrapper_.IssueMain(); }
  // The decoder's grab settings as they were before the measuring.
  void RestoreGrabSettings() { measurer_.RestoreGrabSettings(); }
  bool WaitForNonEmptyFile(const std::string& path) { return measurer_.WaitForNonEmptyFile(path, c_.pump); }

  // An automatic crop was accepted: profile, MediaInfo.ini and the "play" command again.
  void ReapplyCrop();
  // The manual crop window opened or closed: the playing video's crop again, and MediaInfo.ini with it.
  void CropModeChanged();
  // The frame rate of the playing video settled at a new value. True when the video was set up again
  // (the profile or the rate conversion changed); false when what is in force still fits.
  bool ReapplyRate();
  // The ZIR index warned: true when a lighter set-up was taken for this video (the caller sets it up
  // again); false when nothing lighter is left or the switch is off.
  bool TakeLighterStep();
  // Logs\debuginfo.txt: the report of the video as it stands now.
  void WriteVideoReport();

  // Read when the playback starts: the pause after which smoothing is dropped (seconds) and the rate
  // change the monitor reacts to.
  int PauseDelaySec() const { return pauseDelaySec_; }
  double DeltaFps() const { return deltaFps_; }

 private:
  std::string T(const std::string& ru) const { return c_.T(ru); }
  void Osd(const std::string& text, OsdKind kind) { c_.Osd(text, kind); }
  // The steps of Run; true when the video ends playing.
  bool RunSteps();
  void Begin();
  bool Measure();
  bool RefuseSixtyFourBit();
  void ClearLastScripts();
  void PrepareFilter();
  bool ReadVideo();
  void RefuseFileName(const std::string& reported);
  // The decoder window the crop and stereo values are worked out for.
  void NoteDecoderWindow();
  void DetectCropAndStereo();
  void ChooseProfile();
  ProfileChoiceInput ChoiceInput();
  LightChoices LightChoicesOfProgram();
  LightSetting OwnLightSetting();
  // Where the AutoLighten steps start: the lighter work chosen for this machine, or the profile's own.
  LightSetting BaseLightSetting();
  void ChooseLightWork(const ProfileChoiceInput& in, const ProfileChoiceSettings& s, ProfileChoiceResult& choice);
  void AnnounceConfiguring();
  bool Publish();
  bool RunPlayCommand();
  void StartPlaying();
  void HandlePausedPlayer(bool showTray);
  bool DeleteWithWait(const std::string& path);
  bool RefreshRateCheck();
  std::string PlayArguments() const;
  std::string MediaInfoPath() const { return c_.cfg.folders.Settings() + "MediaInfo.ini"; }

  WatchContext& c_;
  const Translator& tr_;
  CurrentProfile& profile_;
  SetUpPorts ports_;
  VideoMeasurer measurer_;
  WrapperScript wrapper_;
  bool running_ = false, againAsked_ = false;
  int pauseDelaySec_ = 30;
  double deltaFps_ = 0;
  // Measurements in a row that gave nothing usable, and the window they were taken of.
  uint64_t failedWindow_ = 0;
  int failedMeasures_ = 0;
};

}  // namespace zir
