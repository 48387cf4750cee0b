// The busy animation on the tray icon: each step shows the next busy picture and then lets the pending
// window messages through (a benchmark run blocks the thread for its whole length, so between runs is the
// only time the manager's windows and the tray answer); the end puts back the icon of the playback state.
#pragma once
#include "app/busy_animation.h"
#include "platform/message_pump.h"
#include "ui/tray.h"

namespace zir {

class TrayBusyAnimation : public BusyAnimation {
 public:
  TrayBusyAnimation(Tray& tray, MessagePump& pump) : tray_(tray), pump_(pump) {}
  void Step() override {
    tray_.BusyFrame(frame_++);
    pump_.ProcessPending();
  }
  void End() override {
    if (frame_ == 0) return;
    frame_ = 0;
    tray_.BusyEnd();
  }

 private:
  Tray& tray_;
  MessagePump& pump_;
  int frame_ = 0;
};

}  // namespace zir
