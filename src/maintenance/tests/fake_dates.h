/*
 * Gives the update checker and announcement tests a fixed date format in place of the user's
 * locale. Format writes a time in it and Parse reads it back, so a date stored by one is readable
 * by the other.
 */
#pragma once
#include <cstdio>

#include "maintenance/update_checker.h"

namespace zir {

// "dd.MM.yyyy HH:mm:ss", as a Russian locale writes it.
class FakeDates : public LocaleDates {
 public:
  std::string Format(int64_t ms) override {
    LocalTime t = ToLocalTime(ms);
    char b[32];
    std::snprintf(b, sizeof b, "%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute, t.second);
    return b;
  }
  // All six numbers must be read. The values are not range-checked, so FromLocalTime receives them
  // as written.
  bool Parse(const std::string& text, int64_t& ms) override {
    LocalTime t;
    if (std::sscanf(text.c_str(), "%d.%d.%d %d:%d:%d", &t.day, &t.month, &t.year, &t.hour, &t.minute, &t.second) != 6)
      return false;
    ms = FromLocalTime(t);
    return true;
  }
};

}  // namespace zir
