#pragma once

namespace zir {

// One of the main form's timers. Created disabled; enabling restarts its interval.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void SetEnabled(bool on) = 0;
  virtual bool Enabled() const = 0;
};

// For tests: a timer that only remembers its state.
class FakeTimer : public Timer {
 public:
  void SetEnabled(bool on) override { on_ = on; }
  bool Enabled() const override { return on_; }
 private:
  bool on_ = false;
};

}  // namespace zir
