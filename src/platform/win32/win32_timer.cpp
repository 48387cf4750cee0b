#include "platform/win32/win32_timer.h"

namespace zir {

Win32Timer::~Win32Timer() {
  if (on_ && IsWindow(owner_)) KillTimer(owner_, id_);
}

void Win32Timer::SetEnabled(bool on) {
  if (on) SetTimer(owner_, id_, interval_, nullptr);  // also restarts a running interval
  else if (on_) KillTimer(owner_, id_);
  on_ = on;
}

}  // namespace zir
