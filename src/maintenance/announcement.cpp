/*
 * Decides when to show the dated announcement window and shows it. Check reads the last shown date
 * and the don't-show flag from the manager ini section "main", asks AnnouncementDue, and when the
 * window is due records the current time before showing it. The next check within seven days is
 * therefore not due.
 */
#include "maintenance/announcement.h"

namespace zir {

namespace {
// 24 × 3600 × 1000 = 86,400,000 ms.
constexpr int64_t kDayMs = 24LL * 3600 * 1000;
}

AnnouncementPeriod CampaignPeriod() {
  // Both ends come from local calendar time, and AnnouncementDue compares against them strictly,
  // so neither end instant itself is inside the period.
  return {FromLocalTime({2015, 8, 10, 0, 0, 0, 0}), FromLocalTime({2015, 8, 23, 23, 59, 59, 0})};
}

bool AnnouncementDue(int64_t nowMs, const AnnouncementPeriod& period, bool haveLast, int64_t lastShownMs,
                     bool dontShow, bool waitingForVideo) {
  // With no readable last date, last is eight days back, so now > last + 7 days holds and only the
  // other conditions decide.
  int64_t last = haveLast ? lastShownMs : nowMs - 8 * kDayMs;
  // nowMs < last makes a stored date later than now count as due too.
  return nowMs > period.startMs && nowMs < period.endMs && !dontShow &&
         (nowMs < last || nowMs > last + 7 * kDayMs) && waitingForVideo;
}

AnnouncementTexts MakeAnnouncementTexts(const Translator& tr) {
  AnnouncementTexts t;
  t.title = tr.Tr("Примите участие в разработке ZIR 4");
  t.lead = tr.Tr("Менее двух недель остается, чтобы поддержать");
  t.campaign = "ZIR 4";
  t.ends = tr.Tr("Сбор средств завершится 23 августа 2015 года. Ваша поддержка нужна для будущего нашего общего проекта.");
  t.dontShow = tr.Tr("больше не показывать");
  t.open = tr.Tr("Открыть страницу");
  t.cancel = tr.Tr("Отмена");
  return t;
}

Announcement::Announcement(IniFile& managerIni, Clock& clock, LocaleDates& dates, const Translator& tr,
                           IdleQuery& idle, AnnouncementWindow& window, AnnouncementPeriod period)
    : ini_(managerIni), clock_(clock), dates_(dates), tr_(tr), idle_(idle), window_(window), period_(period) {}

void Announcement::Check() {
  int64_t now = clock_.LocalMs();
  int64_t last = 0;
  // A missing or unparsable value leaves haveLast false.
  bool haveLast = dates_.Parse(ini_.ReadString("main", "LastIndieWndShowDate", ""), last);
  if (!AnnouncementDue(now, period_, haveLast, last, ini_.ReadBool("main", "DontShowIndieWnd", false),
                       idle_.WaitingForVideo()))
    return;
  // Written before Show, so the week counts from this check even if the window is closed at once.
  ini_.WriteString("main", "LastIndieWndShowDate", dates_.Format(now));
  window_.Show(MakeAnnouncementTexts(tr_));
}

}  // namespace zir
