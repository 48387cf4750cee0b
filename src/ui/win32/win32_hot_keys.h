// The hot keys as the platform registers them for Form1, and Form1's hot-key slot.
#pragma once
#include <windows.h>

#include "platform/win32/message_router.h"
#include "ui/tray.h"

namespace zir {

class Win32HotKeys : public HotKeyRegistrar, public WindowMessageHandler {
 public:
  explicit Win32HotKeys(HWND owner) : owner_(owner) {}
  void Listen(TrayInput& tray) { tray_ = &tray; }
  bool Register(int id, int modifiers, int key) override;
  void Unregister(int id) override;
  bool OnMessage(UINT msg, WPARAM w, LPARAM l, LRESULT& result) override;

 private:
  HWND owner_;
  TrayInput* tray_ = NullPort<NullTrayInput>();
};

}  // namespace zir
