// What the parts of the playback watcher share: the configuration start-up read, the marks of the watched
// video, the tray and on-screen status, and the moves of the state machine the parts ask for. The state
// machine (PlaybackWatcher) owns the context; the video set-up, Timer2's guard and Timer3's watch each
// hold a reference to it beside their own ports.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/folders.h"
#include "app/log.h"
#include "app/reporter.h"
#include "app/settings.h"
#include "common/null_port.h"
#include "common/translate.h"
#include "media/measure.h"
#include "media/video_session.h"
#include "performance/load_sampler.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/message_pump.h"
#include "platform/timer.h"
#include "ui/menu_file.h"
#include "ui/playback_view.h"
#include "watcher/decoder_link.h"
#include "watcher/watch_rules.h"
#include "watcher/watch_state.h"

namespace zir {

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

// The ports every part of the watcher calls: the load sampler and the tray and screen.
struct SharedWatchPorts {
  LoadSampler* load = NullPort<NullLoadSampler>();
  PlaybackView* view = NullPort<NullPlaybackView>();
};

// The marks of the watched video. Seeking, failed and paused are flags within the playing state.
struct WatchMarks {
  bool suspended = false;
  bool autoResume = false;  // suspended by the refresh-rate question: resumes when that player goes
  bool paused = false;      // the load sampler measured the player at rest
  bool seeking = false;
  bool failed = false;
  bool refused = false;     // the video is refused until its decoder goes (64-bit player, MediaInfo.ini)
  bool sleeping = false, resumedFromSleep = false, closing = false;
  bool frameUnchanged = false;  // the frame counter stood still on the last waiting tick
  // The frame counter as last read (-1: none yet), and when.
  int64_t frameSample = -1;
  int64_t frameSampleMs = 0;
  int64_t lastLoadSampleMs = 0;
};

// The moves of the state machine that the parts ask for.
class WatchMoves {
 public:
  virtual ~WatchMoves() = default;
  virtual WatchState State() const = 0;
  // Switches the timers as the state's row of the table says, and records the state.
  virtual void Enter(WatchState s) = 0;
  virtual void ReturnToWaiting() = 0;
  // The video is over (or must be set up again).
  virtual void StopWatching() = 0;
  virtual void SetSuspended(bool on) = 0;
  // Another player plays while the current one stands still: the current one is forgotten.
  virtual void SecondPlayerTakesOver() = 0;
  // The tray state from the marks.
  virtual void RefreshTrayStatus() = 0;
  // A set-up that could not finish: the waiting timer tries again on its next tick.
  virtual void RetryOnNextWaitTick() = 0;
  // Suspended by the refresh-rate question during the set-up: the waiting timer watches for the player
  // to go, which ends the suspension.
  virtual void WaitForPlayerToGo() = 0;
};

// What the playing video is set up with, for the status line of its features.
ActiveFeatures ActiveFeaturesOf(const VideoSession& session, SettingsFiles& settings);

// The tray's state and text, the status the screen repeats, and the boxes shown from timer handlers.
class WatchStatus {
 public:
  WatchStatus(DecoderLink& link, Reporter& reporter, SettingsFiles& settings, const Translator& tr,
              const WatcherConfig& cfg, const VideoSession& session, const WatchMarks& marks, const SharedWatchPorts& ports,
              std::vector<Timer*> timers)
      : link_(link), reporter_(reporter), settings_(settings), tr_(tr), cfg_(cfg), session_(session),
        marks_(marks), ports_(ports), timers_(std::move(timers)) {}

  std::string T(const std::string& ru) const { return tr_.Tr(ru); }
  void SetTray(int state, const std::string& text);
  // The tray's status: its state text, while playing with the conversion it makes and the features in force.
  std::string StatusText() const;
  // The tray state from the marks; `waitingSide` is true on the half of the watcher without Timer2.
  void Refresh(bool waitingSide);
  void Osd(const std::string& text, OsdKind kind) { ports_.view->ShowOsd(text, kind); }
  // A box shown from a timer handler, with the timers off so they do not run that handler again behind it.
  int Ask(const std::string& text, unsigned flags, bool error);
  void ShowError(const std::string& text);

 private:
  DecoderLink& link_;
  Reporter& reporter_;
  SettingsFiles& settings_;
  const Translator& tr_;
  const WatcherConfig& cfg_;
  const VideoSession& session_;
  const WatchMarks& marks_;
  const SharedWatchPorts& ports_;
  std::vector<Timer*> timers_;
  int trayState_ = tray::kWaiting;
  std::string trayText_;
};

// The tray texts the parts share.
namespace watchtext {
constexpr const char* kWaiting = "Ожидание появления ffdshow video";
constexpr const char* kSuspended = "Работа ZIR временно остановлена";
constexpr const char* kFailed = "Повысить плавность не удалось";
constexpr const char* kSeeking = "Отключение плавности на перемотке";
constexpr const char* kPlayerPaused = "Плеер находится на паузе";
constexpr const char* kConfiguring = "Настройка плавного воспроизведения";
constexpr const char* kPlaying = "Воспроизведение";
constexpr const char* kBadFileName = "Имя файла видео содержит недопустимые символы";
}  // namespace watchtext

struct WatchContext {
  DecoderLink& link;
  Timer& timer1;
  Timer& timer2;
  Timer& timer3;
  MessagePump& pump;
  FileSystem& fs;
  Clock& clock;
  Log& log;
  SettingsFiles& settings;
  const WatcherConfig& cfg;
  SharedWatchPorts& ports;
  VideoSession& session;
  WatchMarks& marks;
  WatchStatus& status;
  WatchMoves& moves;

  std::string T(const std::string& ru) const { return status.T(ru); }
  void Osd(const std::string& text, OsdKind kind) { status.Osd(text, kind); }
  // Reads the frame counter into the sample; true when it stood still since the last reading.
  bool StallTest();
  // The first tick after the computer woke up waits (within a limit) for `signal`, and logs
  // `arrivedLine` (translated, as a separator line) when it came. Does nothing on the other ticks.
  void WaitAfterSleep(WakeSignal& signal, const char* arrivedLine);
};

}  // namespace zir
