/*
 * Turns a short-date picture into a day, month and year order, and reads stored date-and-time text
 * back into local milliseconds. ParseLocalDateTime first collects the runs of digits. It places
 * the first three by the layout's order and takes the next ones as hours, minutes and optional
 * seconds. It then applies any morning or afternoon marker and checks that the result is a real
 * calendar time before converting it.
 */
#include "maintenance/locale_dates.h"

#include <cctype>
#include <vector>

#include "common/text.h"
#include "platform/clock.h"

namespace zir {

// Each of d, M and y/Y counts once, at its first appearance, so "dd.MM.yyyy" gives "dmy" and
// "M/d/yy" gives "mdy". Lowercase m is not a month, and a picture naming fewer than all three
// parts falls back to "dmy".
std::string DateOrderOf(std::string_view picture) {
  std::string order;
  for (char c : picture) {
    char part = c == 'd' ? 'd' : c == 'M' ? 'm' : (c == 'y' || c == 'Y') ? 'y' : 0;
    if (part && order.find(part) == std::string::npos) order += part;
  }
  return order.size() == 3 ? order : "dmy";
}

bool ParseLocalDateTime(std::string_view text, const DateLayout& layout, int64_t& localMs) {
  std::vector<long> n;
  size_t i = 0;
  // Every non-digit acts as a separator. At most seven numbers are collected, which is enough to
  // tell a text with too many numbers from one with five or six.
  while (i < text.size() && n.size() < 7) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    long v = 0;
    size_t digits = 0;
    // Only the first six digits enter v, so it cannot overflow; a run of six or more digits then
    // fails, as with "00000000000" after the seconds.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits)
      if (digits < 6) v = v * 10 + (text[i] - '0');
    if (digits > 5) return false;
    n.push_back(v);
  }
  // Three date numbers plus hours and minutes are required. Seconds are the only optional sixth
  // number, so "12.08.2015" alone fails, and so does a text with seven or more numbers.
  if (n.size() < 5 || n.size() > 6) return false;
  LocalTime t;
  for (size_t k = 0; k < 3; ++k) {
    // An order that is not exactly three letters long is read as "dmy", and any letter other than
    // d or m fills the year. With "mdy", "8/12/2015" gives month 8, day 12 and year 2015.
    char part = layout.order.size() == 3 ? layout.order[k] : "dmy"[k];
    (part == 'd' ? t.day : part == 'm' ? t.month : t.year) = static_cast<int>(n[k]);
  }
  // A year of 15 becomes 2015; the range check below then rejects any other year under 1601.
  if (t.year < 100) t.year += 2000;
  t.hour = static_cast<int>(n[3]);
  t.minute = static_cast<int>(n[4]);
  t.second = n.size() > 5 ? static_cast<int>(n[5]) : 0;
  const std::string lower = ToLowerUtf8(std::string(text));
  // Markers are matched case-insensitively anywhere in the text, the afternoon one first. With a
  // marker the hour must be 1 to 12: 3 PM gives 15, 12 PM stays 12, 12 AM becomes 0, and 13 PM
  // fails.
  if (!layout.pm.empty() && lower.find(ToLowerUtf8(layout.pm)) != std::string::npos) {
    if (t.hour < 1 || t.hour > 12) return false;
    if (t.hour < 12) t.hour += 12;
  } else if (!layout.am.empty() && lower.find(ToLowerUtf8(layout.am)) != std::string::npos) {
    if (t.hour < 1 || t.hour > 12) return false;
    if (t.hour == 12) t.hour = 0;
  }
  // February allows 29 here; the leap-year rule below removes 29 February of a common year such as
  // 2015, while 2016 passes.
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (t.year < 1601 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > kDays[t.month - 1] ||
      t.hour > 23 || t.minute > 59 || t.second > 59)
    return false;
  const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  if (t.month == 2 && t.day == 29 && !leap) return false;
  localMs = FromLocalTime(t);
  return true;
}

}  // namespace zir
