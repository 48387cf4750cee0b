/*
 * Creates a message-only window whose procedure stores the WM_COPYDATA answers sent to it in the
 * Receiver that owns it.
 */
#include "tools/robot/receiver.h"

#include "common/codepage.h"

namespace zir::robot {

Receiver::Receiver() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &Receiver::Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZirRobotReceiver";
  RegisterClassExW(&wc);
  hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"zirrobot", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
}

Receiver::~Receiver() {
  if (hwnd_) DestroyWindow(hwnd_);
}

std::string Receiver::Utf16Text() const { return Utf16LeToUtf8(bytes_); }

LRESULT CALLBACK Receiver::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The Receiver pointer passed to CreateWindowExW is stored at WM_NCCREATE; messages that come
  // before it find no owner and go to DefWindowProcW.
  if (msg == WM_NCCREATE) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
  }
  auto* self = reinterpret_cast<Receiver*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && msg == WM_COPYDATA) {
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    self->received_ = true;
    self->record_ = cds ? cds->dwData : 0;
    // The data is copied because it is valid only while the message is handled. A null lpData
    // leaves the bytes empty, and a later answer replaces an earlier one.
    self->bytes_.assign(cds && cds->lpData ? static_cast<const char*>(cds->lpData) : "",
                        cds && cds->lpData ? cds->cbData : 0);
    return 1;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace zir::robot
