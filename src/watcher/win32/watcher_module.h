// The playback watcher as the program runs it: the decoder over the player link, the Win32 message pump,
// the current profile and the watcher with the seams that exist so far.
#pragma once
#include <memory>

#include "app/log.h"
#include "app/reporter.h"
#include "app/settings.h"
#include "app/startup.h"
#include "common/translate.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/timer.h"
#include "playerlink/win32/link_module.h"
#include "ui/osd.h"
#include "watcher/ffdshow_decoder.h"
#include "watcher/playback_watcher.h"
#include "watcher/win32/win32_watcher_ports.h"

namespace zir {

// On-screen messages through the player link, with the picture of the playing video.
class WatcherOsdPort : public OsdLink, public OsdSource {
 public:
  WatcherOsdPort(FfdshowLink& link, SettingsFiles& settings, const GlobalSettings& global)
      : link_(link), settings_(settings), global_(global) {}
  void SetWatcher(PlaybackWatcher* w) { watcher_ = w; }
  bool Alive() override { return link_.Alive(); }
  void SetParam(int id, int value) override { link_.SetParam(id, value); }
  void ShowText(int x, int y, int frames, const std::string& bytes) override;
  void ClearText() override { link_.ClearText(); }
  OsdSettings Settings() override { return ReadOsdSettings(settings_, global_); }
  OsdPicture Picture() override;

 private:
  FfdshowLink& link_;
  SettingsFiles& settings_;
  const GlobalSettings& global_;
  PlaybackWatcher* watcher_ = nullptr;
};

class WatcherModule {
 public:
  WatcherModule(PlayerLinkModule& link, Timer& timer1, Timer& timer2, Timer& timer3, FileSystem& fs, Clock& clock,
                Log& log, Reporter& reporter, SettingsFiles& settings, const Translator& tr, AppState& state);

  // Start-up step 34: the watcher with the settings start-up has read, idle.
  void Start();
  void OnTimer(int id);
  void SetClosing();
  // Null before Start.
  PlaybackWatcher* Watcher() { return watcher_.get(); }

 private:
  void WriteReport();
  PlayerLinkModule& link_;
  Timer& t1_;
  Timer& t2_;
  Timer& t3_;
  FileSystem& fs_;
  Clock& clock_;
  Log& log_;
  Reporter& reporter_;
  SettingsFiles& settings_;
  const Translator& tr_;
  AppState& state_;
  Win32MessagePump pump_;
  FfdshowDecoder decoder_;
  WatcherOsdPort osdPort_;
  Osd osd_;
  std::unique_ptr<CurrentProfile> profile_;
  std::unique_ptr<PlaybackWatcher> watcher_;
};

}  // namespace zir
