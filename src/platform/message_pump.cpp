/*
 * Implements the timer switch-off as a scope object, and the pumped wait that polls the monotonic
 * clock, sleeping 1 ms and pumping between checks.
 */
#include "platform/message_pump.h"

#include <cstddef>

namespace zir {

TimersOff::TimersOff(const std::vector<Timer*>& timers) : timers_(timers) {
  for (Timer* t : timers_) {
    on_.push_back(t->Enabled());
    t->SetEnabled(false);
  }
}

TimersOff::~TimersOff() {
  for (std::size_t i = 0; i < timers_.size(); ++i) timers_[i]->SetEnabled(on_[i]);
}

void TimedMessagePump::PumpedWait(int ms) {
  TimersOff off(timers_);
  const int64_t deadline = clock_.MonotonicMs() + ms;
  // A wait of 0 ms or less returns without pumping.
  while (clock_.MonotonicMs() < deadline) {
    Sleep(1);
    ProcessMessages();
  }
}

void TimedMessagePump::ProcessPending() {
  TimersOff off(timers_);
  ProcessMessages();
}

}  // namespace zir
