// The GUI thread's message loop as the waits use it, and the pumped wait: the one wait of the manager.
// It switches the main form's timers off while it waits and gives each its state back afterwards, so no
// timer handler runs again inside itself, while the decoder's replies and the user's commands keep
// flowing.
#pragma once
#include <vector>

#include "common/pumped_wait.h"
#include "platform/clock.h"
#include "platform/timer.h"

namespace zir {

class MessagePump : public PumpedWaiter {
 public:
  virtual ~MessagePump() = default;
  // A plain sleep of the thread.
  virtual void Sleep(int ms) = 0;
  // Dispatches the pending messages of the thread.
  virtual void ProcessMessages() = 0;
  // The pending messages of the thread, with the timers off as in the pumped wait: what a long step lets
  // through between its parts.
  virtual void ProcessPending() { ProcessMessages(); }
  // `ms` milliseconds with the timers off and messages processed.
  void PumpedWait(int ms) override = 0;
};

// Switches the given timers off for its lifetime; each gets its own state back.
class TimersOff {
 public:
  explicit TimersOff(const std::vector<Timer*>& timers);
  ~TimersOff();
  TimersOff(const TimersOff&) = delete;
  TimersOff& operator=(const TimersOff&) = delete;

 private:
  std::vector<Timer*> timers_;
  std::vector<bool> on_;
};

// The pumped wait over Sleep and ProcessMessages, on the clock and with the timers it is given. Until
// the timers are attached it waits with nothing to switch off.
class TimedMessagePump : public MessagePump {
 public:
  explicit TimedMessagePump(Clock& clock) : clock_(clock) {}
  void AttachTimers(std::vector<Timer*> timers) { timers_ = std::move(timers); }
  const std::vector<Timer*>& Timers() const { return timers_; }
  void PumpedWait(int ms) override;
  void ProcessPending() override;

 private:
  Clock& clock_;
  std::vector<Timer*> timers_;
};

}  // namespace zir
