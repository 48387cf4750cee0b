// The dated announcement asking users to support the next major version: shown during the campaign, at
// most once a week, only while the manager waits for a video, and never again once the user says so.
#pragma once
#include <cstdint>
#include <string>

#include "common/ini_file.h"
#include "common/translate.h"
#include "maintenance/update_checker.h"
#include "platform/clock.h"

namespace zir {

struct AnnouncementPeriod {
  int64_t startMs = 0, endMs = 0;  // local time
};
// 10.08.2015 00:00:00 to 23.08.2015 23:59:59.
AnnouncementPeriod CampaignPeriod();

// Whether the window is due. `lastShownMs` empty (unreadable date): eight days ago.
bool AnnouncementDue(int64_t nowMs, const AnnouncementPeriod& period, bool haveLast, int64_t lastShownMs,
                     bool dontShow, bool waitingForVideo);

struct AnnouncementTexts {
  std::string title, lead, campaign, ends, dontShow, open, cancel;
};
AnnouncementTexts MakeAnnouncementTexts(const Translator& tr);

// The window itself; the user interface implements it.
class AnnouncementWindow {
 public:
  virtual ~AnnouncementWindow() = default;
  virtual void Show(const AnnouncementTexts& texts) = 0;
};

// Whether the playback watcher waits for a video (its 500 ms timer runs).
class IdleQuery {
 public:
  virtual ~IdleQuery() = default;
  virtual bool WaitingForVideo() = 0;
};

class Announcement {
 public:
  Announcement(IniFile& managerIni, Clock& clock, LocaleDates& dates, const Translator& tr, IdleQuery& idle,
               AnnouncementWindow& window, AnnouncementPeriod period = CampaignPeriod());
  // Called when an update check ends without the new-version window, or instead of it.
  void Check();
  // The window's check box "больше не показывать".
  void SetDontShow(bool on) { ini_.WriteBool("main", "DontShowIndieWnd", on); }

 private:
  IniFile& ini_;
  Clock& clock_;
  LocaleDates& dates_;
  const Translator& tr_;
  IdleQuery& idle_;
  AnnouncementWindow& window_;
  AnnouncementPeriod period_;
};

}  // namespace zir
