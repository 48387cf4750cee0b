// A timer of a window: WM_TIMER with its id reaches that window while it is enabled. The window that
// owns it creates it and keeps it for its own lifetime.
#pragma once
#include <windows.h>

#include "platform/timer.h"

namespace zir {

class Win32Timer : public Timer {
 public:
  Win32Timer(HWND owner, UINT_PTR id, UINT intervalMs) : owner_(owner), id_(id), interval_(intervalMs) {}
  ~Win32Timer() override;
  Win32Timer(const Win32Timer&) = delete;
  Win32Timer& operator=(const Win32Timer&) = delete;
  void SetEnabled(bool on) override;
  bool Enabled() const override { return on_; }

 private:
  HWND owner_;
  UINT_PTR id_;
  UINT interval_;
  bool on_ = false;
};

}  // namespace zir
