// The GUI thread's message loop for the waits: a sleep, the pending messages dispatched, and the pumped
// wait with the main form's timers off (TimedMessagePump).
#pragma once
#include "platform/message_pump.h"

namespace zir {

class Win32MessagePump : public TimedMessagePump {
 public:
  using TimedMessagePump::TimedMessagePump;
  void Sleep(int ms) override;
  // A WM_QUIT met here is posted again, so the loop that owns the quit still sees it.
  void ProcessMessages() override;
};

}  // namespace zir
