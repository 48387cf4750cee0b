// Dates in the user's own short format ("13.12.2026 3:05:09", "12/13/2026 3:05:09 AM"), as
// `LastSuccessCheckDate` and `LastIndieWndShowDate` are stored.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zir {

// How the user's short date and time read: the order of day, month and year ("dmy", "mdy", "ymd") and the
// morning and afternoon markers of a 12-hour clock (empty for a 24-hour one).
struct DateLayout {
  std::string order = "dmy";
  std::string am, pm;
};

// The order of a short-date picture such as "dd.MM.yyyy" or "M/d/yy"; "dmy" when it names no three parts.
std::string DateOrderOf(std::string_view picture);

// Reads a date and time written in `layout`: three numbers of the date, then hours, minutes and seconds
// (seconds may be missing), the afternoon marker adding twelve hours. Two-digit years are of 2000-2099.
// False for anything that is not a real date and time.
bool ParseLocalDateTime(std::string_view text, const DateLayout& layout, int64_t& localMs);

}  // namespace zir
