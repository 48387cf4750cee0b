// The playback watcher as the program runs it. The host is made early, so that everything that asks about
// the playback takes it in its constructor; the watcher itself is made near the end of start-up with the
// settings start-up has read. Its ports are the watcher's side of the cycles through the tray, the sampler,
// the command runner and the profile windows: they start at their stand-ins and are connected once, when
// the composition root has built them. The host is fed by Form1's timers and heard by the player link.
#pragma once
#include <windows.h>

#include <memory>

#include "app/log.h"
#include "app/reporter.h"
#include "app/settings.h"
#include "app/app_state.h"
#include "common/translate.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/message_pump.h"
#include "platform/timer.h"
#include "platform/win32/message_router.h"
#include "playerlink/ffdshow_link.h"
#include "ui/osd.h"
#include "watcher/ffdshow_decoder.h"
#include "watcher/playback_watcher.h"
#include "app/watch_control.h"

namespace zir {

struct WatcherHostParts {
  FfdshowLink& link;
  PlayerTracker& players;
  Timer& timer1;
  Timer& timer2;
  Timer& timer3;
  MessagePump& pump;
  FileSystem& fs;
  Clock& clock;
  Log& log;
  Reporter& reporter;
  SettingsFiles& settings;
  const Translator& tr;
  const AppState& state;
};

class WatcherHost : public WatchControl, public DecoderEvents, public WindowMessageHandler {
 public:
  explicit WatcherHost(const WatcherHostParts& parts);
  // The watcher's ports, once the composition root has built them; the watcher is made with them.
  void Connect(const WatcherPorts& ports) { ports_ = ports; }

  // WatchControl
  void ResetToIdle() override;
  void Prepare() override;
  void BeginWaiting() override;
  void ReturnToWaiting() override;
  bool SmoothingActive() override;
  bool Suspended() override { return watcher_ && watcher_->Suspended(); }
  void EnterStopped() override;
  // DecoderEvents: passed on once the watcher exists.
  void DecoderGone() override;
  void RefusedPlayerGone() override;
  void PlayerFound() override;
  void PlayerAccepted(const std::string& playerFolder) override;
  void ReClockInPlayer() override;
  // Form1's timer slot.
  bool OnMessage(UINT msg, WPARAM w, LPARAM l, LRESULT& result) override;

  void SetClosing();
  // The watcher, once start-up has made it (null before).
  PlaybackWatcher* Watcher() { return watcher_.get(); }
  const PlaybackWatcher* Watcher() const { return watcher_.get(); }
  // The playing video is set up again on Timer1's next tick with the settings as they are now.
  void SetUpAgain();
  // The profile chosen for the playing video (empty name before any choice).
  const CurrentProfile* Profile() const { return profile_.get(); }

 private:
  WatcherHostParts p_;
  WatcherPorts ports_;
  FfdshowDecoder decoder_;
  std::unique_ptr<CurrentProfile> profile_;
  std::unique_ptr<PlaybackWatcher> watcher_;
};

// On-screen messages through the player link, with the picture of the session being watched.
class DecoderOsd : public OsdLink, public OsdSource {
 public:
  DecoderOsd(FfdshowLink& link, SettingsFiles& settings, const GlobalSettings& global, WatcherHost& watcher)
      : link_(link), settings_(settings), global_(global), watcher_(watcher) {}
  bool Alive() override { return link_.Alive(); }
  void SetParam(int id, int value) override { link_.SetParam(id, value); }
  void ShowText(int x, int y, int frames, const std::string& bytes) override { link_.ShowTextBytes(x, y, frames, bytes); }
  void ClearText() override { link_.ClearText(); }
  OsdSettings Settings() override { return ReadOsdSettings(settings_, global_); }
  OsdPicture Picture() override;

 private:
  FfdshowLink& link_;
  SettingsFiles& settings_;
  const GlobalSettings& global_;
  WatcherHost& watcher_;
};

}  // namespace zir
