// The busy animation on the tray icon: each step shows the next busy picture, the end puts back the icon of
// the playback state. The waits that run it let the window messages through themselves.
#pragma once
#include "app/busy_animation.h"
#include "ui/tray.h"

namespace zir {

class TrayBusyAnimation : public BusyAnimation {
 public:
  explicit TrayBusyAnimation(Tray& tray) : tray_(tray) {}
  void Step() override { tray_.BusyFrame(frame_++); }
  void End() override {
    if (frame_ == 0) return;
    frame_ = 0;
    tray_.BusyEnd();
  }

 private:
  Tray& tray_;
  int frame_ = 0;
};

}  // namespace zir
