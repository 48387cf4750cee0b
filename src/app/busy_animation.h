// The tray icon's busy animation: the next of its busy pictures, then the pending window messages. The
// launcher runs it while it waits for a tool, hardware detection between benchmark runs, so the manager
// shows that it is working and its windows stay alive.
#pragma once

namespace zir {

class BusyAnimation {
 public:
  virtual ~BusyAnimation() = default;
  virtual void Step() = 0;
  // The wait is over: the icon of the playback state comes back.
  virtual void End() = 0;
};

// Until the tray is there: no picture changes.
class NullBusyAnimation : public BusyAnimation {
 public:
  void Step() override {}
  void End() override {}
};

// Runs the animation's End when a waiting step returns, whichever way it returns.
struct BusyUntilReturn {
  BusyAnimation& busy;
  ~BusyUntilReturn() { busy.End(); }
};

}  // namespace zir
