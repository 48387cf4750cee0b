/*
 * Checks that FromLocalTime and ToLocalTime undo each other in every field down to the
 * millisecond. The cases cover the 1601 epoch day, a leap day and a year's last day, and the test
 * confirms that FromLocalTime counts milliseconds from 1601-01-01.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace zir {
namespace {

TEST(Clock, LocalTimeRoundTrip) {
  for (LocalTime t : {LocalTime{1601, 1, 1, 0, 0, 0, 0}, LocalTime{2026, 12, 12, 14, 59, 38, 70},
                      LocalTime{2024, 2, 29, 23, 59, 59, 999}, LocalTime{1999, 12, 31, 0, 0, 0, 1}}) {
    LocalTime back = ToLocalTime(FromLocalTime(t));
    EXPECT_EQ(back.year, t.year);
    EXPECT_EQ(back.month, t.month);
    EXPECT_EQ(back.day, t.day);
    EXPECT_EQ(back.hour, t.hour);
    EXPECT_EQ(back.minute, t.minute);
    EXPECT_EQ(back.second, t.second);
    EXPECT_EQ(back.millisecond, t.millisecond);
  }
  // 1970-01-01 is 11644473600 s after the FILETIME epoch.
  EXPECT_EQ(FromLocalTime({1970, 1, 1, 0, 0, 0, 0}), 11644473600000LL);
}

}  // namespace
}  // namespace zir
