/*
 * Tests the campaign announcement in two steps. First comes the pure rule that decides whether the
 * window is due. Then a whole Announcement is wired to an in-memory settings file, a manual clock,
 * the fixed dd.MM.yyyy date format, an idle query and a window that records titles. The test
 * checks that the date of a showing is stored and that the once-a-week and do-not-show limits
 * hold.
 */
#include "maintenance/announcement.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "maintenance/tests/fake_dates.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

// A local time in August 2015 on the given day; the cases lie around the edges of the campaign
// period.
int64_t At(int day, int hour, int minute = 0) { return FromLocalTime({2015, 8, day, hour, minute, 0, 0}); }

TEST(AnnouncementRule, PeriodWeekAndIdle) {
  AnnouncementPeriod p = CampaignPeriod();
  // Each case gives the current time, whether a last showing is known and when it was, the user's
  // refusal, whether the player is idle, and the expected verdict. The window is due only inside
  // the campaign, with no refusal and an idle player. It also needs either no last showing, more
  // than a week since it, or a last showing later than now.
  struct Case { int64_t now; bool haveLast; int64_t last; bool dontShow, idle, due; } cases[] = {
      {At(12, 12), false, 0, false, true, true},
      {At(9, 23, 59), false, 0, false, true, false},    // before the campaign
      {At(24, 0, 1), false, 0, false, true, false},     // after it
      {At(12, 12), false, 0, true, true, false},         // the user said no
      {At(12, 12), false, 0, false, false, false},       // a video plays
      {At(19, 12), true, At(12, 12), false, true, false},  // exactly a week: not yet
      {At(19, 12, 1), true, At(12, 12), false, true, true},
      {At(12, 12), true, At(20, 12), false, true, true},  // the clock went back
  };
  for (const auto& c : cases)
    EXPECT_EQ(AnnouncementDue(c.now, p, c.haveLast, c.last, c.dontShow, c.idle), c.due) << ToLocalTime(c.now).day;
}

// Records each shown title so the test can count the showings.
class Window : public AnnouncementWindow {
 public:
  void Show(const AnnouncementTexts& t) override { titles.push_back(t.title); }
  std::vector<std::string> titles;
};
// Answers that the player is waiting for a video, which the announcement takes as idle, so the
// window may open.
class Idle : public IdleQuery {
 public:
  bool WaitingForVideo() override { return waiting; }
  bool waiting = true;
};

TEST(Announcement, ShownOnceAWeekAndRemembered) {
  SetAnsiCodePage(1251);
  MemoryFileSystem fs;
  fs.AddDir("C:\\S");
  IniFile ini(fs, "C:\\S\\ZIRMgr.ini");
  // A stored date that cannot be read does not stop the first showing.
  ini.WriteString("main", "LastIndieWndShowDate", "никогда");
  ManualClock clock(At(12, 12));
  FakeDates dates;
  IdentityTranslator tr;
  Idle idle;
  Window window;
  Announcement a(ini, clock, dates, tr, idle, window);
  a.Check();
  ASSERT_EQ(window.titles, std::vector<std::string>{"Примите участие в разработке ZIR 4"});
  // The showing is stored in the FakeDates format at the clock's time.
  EXPECT_EQ(ini.ReadString("main", "LastIndieWndShowDate", ""), "12.08.2015 12:00:00");
  // Three days later the week has not passed, so nothing more is shown.
  clock.Advance(3 * 24 * 3600 * 1000LL);
  a.Check();
  EXPECT_EQ(window.titles.size(), 1u);
  // Eight days after the first showing the week has passed, but the refusal set just before still
  // keeps the window closed.
  clock.Advance(5 * 24 * 3600 * 1000LL);
  a.SetDontShow(true);
  a.Check();
  EXPECT_EQ(window.titles.size(), 1u);
}

}  // namespace
}  // namespace zir
