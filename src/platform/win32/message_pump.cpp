/*
 * Dispatches every queued message of this thread without blocking; on WM_QUIT it posts the quit
 * again with its exit code and stops.
 */
#include "platform/win32/message_pump.h"

#include <windows.h>

namespace zir {

void Win32MessagePump::Sleep(int ms) { ::Sleep(static_cast<DWORD>(ms)); }

void Win32MessagePump::ProcessMessages() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      return;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

}  // namespace zir
