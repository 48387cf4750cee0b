#include "ui/win32/win32_hot_keys.h"

namespace zir {

// The table's modifier bits are the platform's MOD_ALT, MOD_CONTROL, MOD_SHIFT and MOD_WIN.
bool Win32HotKeys::Register(int id, int modifiers, int key) {
  return RegisterHotKey(owner_, id, static_cast<UINT>(modifiers), static_cast<UINT>(key)) != FALSE;
}

void Win32HotKeys::Unregister(int id) { UnregisterHotKey(owner_, id); }

bool Win32HotKeys::OnMessage(UINT msg, WPARAM w, LPARAM, LRESULT& result) {
  if (msg != WM_HOTKEY) return false;
  result = 0;
  tray_->OnHotKey(static_cast<int>(w));
  return true;
}

}  // namespace zir
