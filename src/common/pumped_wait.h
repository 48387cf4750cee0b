// The manager's one wait: messages keep flowing and the main form's timers stay off meanwhile. The
// platform's message pump implements it; rules in lower layers (the decoder's re-open trick) wait through it.
#pragma once

namespace zir {

class PumpedWaiter {
 public:
  virtual ~PumpedWaiter() = default;
  virtual void PumpedWait(int ms) = 0;
};

}  // namespace zir
