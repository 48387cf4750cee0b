// TEST CHANNEL ONLY: with ZIR_TEST_HOOKS=1 and ZIR_TEST_LOCAL_TIME="YYYY-MM-DD HH:MM:SS" in the
// environment, the update check and the announcement see the wall clock moved to that moment (the
// end-to-end tests date the announcement window this way). Without both variables the real clock is used.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "playerlink/test_commands.h"

namespace zir {

class TestShiftedClock : public Clock {
 public:
  explicit TestShiftedClock(Clock& real) : real_(real) {
    const char* hooks = std::getenv(kTestHooksVariable);
    const char* when = std::getenv("ZIR_TEST_LOCAL_TIME");
    LocalTime t;
    if (hooks && std::strcmp(hooks, "1") == 0 && when &&
        std::sscanf(when, "%d-%d-%d %d:%d:%d", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second) == 6)
      offset_ = FromLocalTime(t) - real_.LocalMs();
  }
  int64_t LocalMs() override { return real_.LocalMs() + offset_; }
  int64_t MonotonicMs() override { return real_.MonotonicMs(); }

 private:
  Clock& real_;
  int64_t offset_ = 0;
};

}  // namespace zir
