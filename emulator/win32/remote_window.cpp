/*
 * Keeps the hidden, zero-size remote window that the ffdshow remote is reached through. Three
 * kinds of message go to the decoder, whose value is returned to the asker: the configured message
 * number, WM_COPYDATA and kMsgSourceFileName. The window class is registered once in the
 * constructor. Create always destroys the earlier window first, so at most one exists, and Create
 * and Destroy keep the CopyDataReplies sender handle equal to the current window or null.
 */
#include "emulator/win32/remote_window.h"

#include <string>

#include "emulator/model/remote_settings.h"
#include "platform/win32/win32_text.h"

namespace zir::emu {

RemoteWindow::RemoteWindow(HINSTANCE instance, Decoder& decoder, CopyDataReplies& replies, Journal& journal)
    : instance_(instance), decoder_(decoder), replies_(replies), journal_(journal) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &RemoteWindow::Proc;
  wc.hInstance = instance_;
  const std::wstring name = Wide(kRemoteWindowClass);
  wc.lpszClassName = name.c_str();
  RegisterClassExW(&wc);
}

RemoteWindow::~RemoteWindow() { Destroy(); }

bool RemoteWindow::Create(UINT messageNumber, bool userMessage) {
  Destroy();
  // Set before creation so the new window's first messages are compared against the new number.
  message_ = messageNumber;
  hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, Wide(kRemoteWindowClass).c_str(), Wide(kRemoteCaption).c_str(), WS_POPUP,
                          0, 0, 0, 0, nullptr, nullptr, instance_, this);
  // Set even on failure, so replies then carry a null sender.
  replies_.SetFrom(hwnd_);
  journal_.Write("event", {{"what", "remote-window"},
                           {"state", hwnd_ ? "created" : "failed"},
                           {"hwnd", FormatHandle(reinterpret_cast<uintptr_t>(hwnd_))},
                           {"msg", std::to_string(messageNumber)},
                           {"mode", userMessage ? "user" : "registered"}});
  return hwnd_ != nullptr;
}

void RemoteWindow::Destroy() {
  if (!hwnd_) return;
  HWND h = hwnd_;
  // Cleared before DestroyWindow, so messages sent during destruction fail Proc's handle check and
  // go to DefWindowProcW.
  hwnd_ = nullptr;
  replies_.SetFrom(nullptr);
  DestroyWindow(h);
  journal_.Write("event", {{"what", "remote-window"}, {"state", "destroyed"},
                           {"hwnd", FormatHandle(reinterpret_cast<uintptr_t>(h))}});
}

LRESULT CALLBACK RemoteWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* self = reinterpret_cast<RemoteWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // hwnd_ is still null while CreateWindowExW runs, so creation messages, and any for an old
  // window, go to DefWindowProcW.
  if (self && self->hwnd_ == hwnd) return self->Handle(msg, wp, lp);
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT RemoteWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  // A message_ of 0 means no number is set; without the check, WM_NULL (0) would be taken as a
  // remote call.
  if (msg == message_ && message_ != 0) {
    return static_cast<LRESULT>(decoder_.OnRemote(static_cast<int64_t>(wp), static_cast<int64_t>(lp)));
  }
  if (msg == WM_COPYDATA) {
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    std::string bytes;
    if (cds && cds->lpData && cds->cbData) bytes.assign(static_cast<const char*>(cds->lpData), cds->cbData);
    // wParam is the asking window and dwData the record kind; a missing or empty payload arrives
    // as empty bytes.
    return static_cast<LRESULT>(
        decoder_.OnCopyData(static_cast<uint64_t>(wp), cds ? static_cast<uint64_t>(cds->dwData) : 0, bytes));
  }
  // Message 22 asks for the source file name; wParam is the window that gets it.
  if (msg == kMsgSourceFileName) {
    return static_cast<LRESULT>(decoder_.OnSourceFileName(static_cast<uint64_t>(wp), static_cast<int64_t>(lp)));
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace zir::emu
