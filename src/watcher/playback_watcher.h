// The playback watcher: the three timers of the main form. Timer1 waits for a decoder, lets the start
// delay pass, measures the video, chooses its profile, publishes the media parameters, has the "play"
// command write the script and hands the decoder the wrapper; Timer2 guards the playing video; Timer3
// reads back what the scripts report. Everything runs on the GUI thread; the waits pump messages with the
// three timers off, so no handler re-enters itself.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "app/folders.h"
#include "app/log.h"
#include "app/reporter.h"
#include "app/settings.h"
#include "common/translate.h"
#include "filterchain/wrapper_script.h"
#include "media/measure.h"
#include "media/media_info.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/timer.h"
#include "profiles/profile_choice.h"
#include "watcher/decoder_link.h"
#include "watcher/watch_state.h"

namespace zir {

// Tray states as the tray shows them.
namespace tray {
constexpr int kPlaying = 0, kWaiting = 1, kPaused = 2, kConfiguring = 3, kStopped = 6, kStoppedPaused = 7,
              kPlayerPaused = 8;
}

// Steps owned by other subsystems, called where they stand in the sequence. Empty ones do nothing.
struct WatcherSeams {
  // Load sampler and performance index.
  std::function<void()> clearMemoryGrowthMark, restartLoadSampler, resetLoadSampler, resetLoadMeasuring,
      takeLoadSample, markPauseSample;
  // Tray and menu.
  std::function<void(int state, const std::string& text)> setTrayState;
  std::function<void()> refreshTrayText, refreshProfileMenu, refreshMenuSwitches;
  std::function<void(bool checked)> setSuspendMenuCheck;
  std::function<void(int64_t deinterlace)> deinterlaceState;
  // On-screen messages (priority = the message kind).
  std::function<void(const std::string& text, int priority)> showOsd;
  // Crop, stereo, edge lighting.
  std::function<void()> fetchManualCrop, detectCropAndStereo, refreshManualCropWindow, applyCropAndStretch,
      clearCropResult, recomputeCropAndStereo, computeZuvadavovad, writeHwZuvadavovad, redoStereoDetection;
  // Monitor and audio renderer.
  std::function<void()> refreshMonitor;
  std::function<bool()> videoWindowMovedMonitor;
  std::function<bool()> reclockActive;
  std::function<double()> reclockSlowdownPercent;
  // The external "play" command with its argument list; returns when it has ended or timed out.
  std::function<void(const std::string& args)> runPlayCommand;
  // A video the manager opened itself.
  std::function<bool(uint64_t window)> windowExists;
  std::function<void(uint64_t window)> closeOpenedPlayer;
  std::function<void()> encodeExport;
  // Reports, editor, override script, pipe, update check, monitoring of the frame rate.
  std::function<void()> writeVideoReport, writeDiagnosticFile, refreshProfileEditor, announceActiveProfile,
      regenerateOverride, pollPipe, periodicUpdateCheck, closeVfrRecord;
  std::function<std::string()> ffdshowVersion;
  // The status text of the tray hint; without it a short one is made from the media record.
  std::function<std::string()> statusText;
};

struct WatcherConfig {
  Folders folders;
  GlobalSettings global;
  bool x64Mode = false;
  bool multiPlayersSupport = true;
  int monNum = 0;
  int logicalProcessors = 1;
  int exWaitMs = 30000;
  bool avisynthPlus = false;
  unsigned oemCodePage = 866;
  MeasureLimits measureLimits;
  int deleteWaitMs = 3000;      // a script or result file that does not go away in this time is reported
  int sleepResumeLoopMs = 30000;
};

// AVS\prepare.avs, which the preparation wrapper imports, comes with the program: it is copied from the
// program folder's Resources\AVS when the settings root lacks it, never over the user's own copy.
bool EnsurePrepareScript(FileSystem& fs, const Folders& folders);

class PlaybackWatcher : private MeasurePump {
 public:
  PlaybackWatcher(DecoderLink& link, Timer& timer1, Timer& timer2, Timer& timer3, MessagePump& pump, FileSystem& fs,
                  Clock& clock, Log& log, Reporter& reporter, SettingsFiles& settings, const Translator& tr,
                  CurrentProfile& profile, const WatcherConfig& config);

  WatcherSeams seams;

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
  void ForgetFrameSample() { frameSample_ = -1; }
  // The one wait of the manager: n ms with the three timers off and messages pumped.
  void PumpedWait(int ms);

  // Set by the performance sampler when the measured rate drops to 0.1 or below and rises again.
  void SetPaused(bool on) { paused_ = on; }
  // Power messages.
  void SetSleeping(bool on) { sleeping_ = on; }
  void SetResumedFromSleep() { resumedFromSleep_ = true; }
  // A required library failed to load: the next start delay is at least 5001 ms.
  void MarkLibraryLoadFailure() { libraryFailureDelay_ = true; }
  void SetClosing() { closing_ = true; }
  // The manager opened a video itself and waits for its player (`window`).
  void ExpectOpenedVideo(uint64_t window);

  WatchState State() const { return machine_.State(); }
  const WatchMachine& Machine() const { return machine_; }
  const MediaInfo& Media() const { return media_; }
  MediaInfo& Media() { return media_; }
  bool Failed() const { return failed_; }
  bool Seeking() const { return seeking_; }
  bool FrameUnchanged() const { return frameUnchanged_; }
  const std::string& OptProfile() const { return optProfile_; }
  std::string& AutoCrop() { return autoCrop_; }
  int DisableSmoothnessOnPauseDelay() const { return pauseDelaySec_; }
  const GpuFallback& Gpu() const { return gpu_; }
  WrapperScript& Wrapper() { return wrapper_; }
  VideoMeasurer& Measurer() { return measurer_; }

  // Switching smoothing off and on in the current decoder.
  void SmoothingOff();
  void SmoothingOn();
  // The tray state from the flags (suspended, failed, seeking, frame counter, paused).
  void RefreshTrayStatus();
  // The status the tray shows (and the screen repeats): the state text, with the rate conversion while
  // playing.
  std::string StatusText();
  // Delay target for the next video, from DelayOnPlayStart and the library-failure marker.
  int StartDelayTarget();

 private:
  // MeasurePump
  void Sleep(int ms) override { pump_.Sleep(ms); }
  void Pump() override { pump_.ProcessMessages(); }
  void Wait(int ms) override { PumpedWait(ms); }

  std::string T(const std::string& ru) const { return tr_.Tr(ru); }
  bool StallTest();
  void Configure();
  bool Measure();
  void HandlePausedPlayer(bool showTray);
  bool DeleteWithWait(const std::string& path);
  ProfileChoiceInput ChoiceInput() const;
  bool RefreshRateCheck();
  std::string PlayArguments() const;
  void NoDecoderWindow();
  bool ReadBack();  // true when it returned the watcher to waiting
  int Ask(const std::string& text, unsigned flags, bool error);
  void SetTray(int state, const std::string& text);

  struct TimersOff {
    explicit TimersOff(PlaybackWatcher& w);
    ~TimersOff();
    PlaybackWatcher& w;
    bool on1, on2, on3;
  };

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
  WatchMachine machine_;
  MediaInfo media_;
  VideoMeasurer measurer_;
  WrapperScript wrapper_;
  GpuFallback gpu_;
  std::string optProfile_;
  std::string autoCrop_;
  int trayState_ = tray::kWaiting;
  std::string trayText_;
  bool autoCropRequest_ = false;

  int delayAccumulated_ = 0;
  bool libraryFailureDelay_ = false;
  int64_t frameSample_ = -1;
  int64_t frameSampleMs_ = 0;
  bool frameUnchanged_ = false;
  bool suspended_ = false, autoResume_ = false, paused_ = false, seeking_ = false, failed_ = false;
  bool refused64_ = false, sleeping_ = false, resumedFromSleep_ = false, closing_ = false;
  uint64_t configuredWindow_ = 0;
  uint64_t suspendedWindow_ = 0;
  int pauseDelaySec_ = 30;
  int64_t lastTickLocalMs_ = 0;
  int64_t lastLoadSampleMs_ = 0;
  bool openRequest_ = false;
  uint64_t openWindow_ = 0;
  int openWaitedMs_ = 0;
};

}  // namespace zir
