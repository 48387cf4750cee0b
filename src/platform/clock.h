#pragma once
#include <cstdint>

namespace zir {

struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Two clocks: the local wall clock (log time stamps, the date of the daily update check) and a monotonic
// one for every interval and wait, so that a clock change never stretches a wait.
class Clock {
 public:
  virtual ~Clock() = default;
  // Local wall-clock time in milliseconds since 1601-01-01 (the FILETIME epoch), local zone.
  virtual int64_t LocalMs() = 0;
  virtual int64_t MonotonicMs() = 0;
};

LocalTime ToLocalTime(int64_t localMs);
int64_t FromLocalTime(const LocalTime& t);

// A clock the tests move by hand.
class ManualClock : public Clock {
 public:
  explicit ManualClock(int64_t localMs = 0) : local_(localMs) {}
  int64_t LocalMs() override { return local_; }
  int64_t MonotonicMs() override { return mono_; }
  void Advance(int64_t ms) { local_ += ms; mono_ += ms; }
  void SetLocal(int64_t ms) { local_ = ms; }
 private:
  int64_t local_;
  int64_t mono_ = 1000000;
};

}  // namespace zir
