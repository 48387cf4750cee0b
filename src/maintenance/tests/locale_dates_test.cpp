/*
 * Tests the locale date helpers: the order read from a short-date picture, and ParseLocalDateTime
 * in three layouts. These are day-month-year, month-day-year with AM/PM, and year-month-day. Each
 * accepted text is compared with the milliseconds of the expected local time.
 */
#include "maintenance/locale_dates.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace zir {
namespace {

TEST(LocaleDates, OrderOfPicture) {
  EXPECT_EQ(DateOrderOf("dd.MM.yyyy"), "dmy");
  EXPECT_EQ(DateOrderOf("M/d/yyyy"), "mdy");
  EXPECT_EQ(DateOrderOf("yyyy-MM-dd"), "ymd");
  EXPECT_EQ(DateOrderOf(""), "dmy");
  // A picture with only a month names no three parts, so the default order holds.
  EXPECT_EQ(DateOrderOf("MMMM"), "dmy");
}

TEST(LocaleDates, ParsesTheUsersForms) {
  // The default layout is day-month-year on a 24-hour clock.
  DateLayout ru;
  DateLayout us{"mdy", "AM", "PM"};
  DateLayout iso{"ymd", "", ""};
  // Each case: the text, its layout, whether it parses, and the local time it must give. The
  // rejected cases cover 29 February of a common year, day 32, month 13, hour 24, 13 PM, a missing
  // time, too many numbers and an over-long number.
  struct Case { const char* text; const DateLayout* layout; bool ok; LocalTime t; } cases[] = {
      {"12.08.2015 12:00:00", &ru, true, {2015, 8, 12, 12, 0, 0, 0}},
      {"12.08.15 9:05:07", &ru, true, {2015, 8, 12, 9, 5, 7, 0}},
      {"8/12/2015 12:00:00 PM", &us, true, {2015, 8, 12, 12, 0, 0, 0}},
      {"8/12/2015 12:30:00 AM", &us, true, {2015, 8, 12, 0, 30, 0, 0}},
      {"8/12/2015 3:04:05 PM", &us, true, {2015, 8, 12, 15, 4, 5, 0}},
      {"2015-08-12 23:59", &iso, true, {2015, 8, 12, 23, 59, 0, 0}},
      {"29.02.2016 00:00:00", &ru, true, {2016, 2, 29, 0, 0, 0, 0}},
      {"29.02.2015 00:00:00", &ru, false, {}},
      {"32.01.2015 00:00:00", &ru, false, {}},
      {"12.13.2015 00:00:00", &ru, false, {}},
      {"12.08.2015 24:00:00", &ru, false, {}},
      {"8/12/2015 13:00:00 PM", &us, false, {}},
      {"12.08.2015", &ru, false, {}},
      {"", &ru, false, {}},
      {"garbage", &ru, false, {}},
      {"1.2.3.4.5.6.7.8", &ru, false, {}},
      {"12.08.2015 12:00:00000000000", &ru, false, {}},
  };
  for (const auto& c : cases) {
    int64_t ms = 0;
    // ASSERT stops at the first wrong verdict, so a failed parse is never compared as a time.
    ASSERT_EQ(ParseLocalDateTime(c.text, *c.layout, ms), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(ms, FromLocalTime(c.t)) << c.text;
    }
  }
}

}  // namespace
}  // namespace zir
