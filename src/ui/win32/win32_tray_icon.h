// The notification-area icon of Form1 and the popup it opens. The icon is added again when Explorer
// restarts (the "TaskbarCreated" broadcast); the popup brings Form1 to the foreground first, so that it
// closes when the user clicks elsewhere.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <map>
#include <string>
#include <vector>

#include "platform/win32/message_router.h"
#include "ui/tray.h"

namespace zir {

class Win32TrayIcon : public TrayIcon, public MenuHost, public WindowMessageHandler {
 public:
  Win32TrayIcon(HINSTANCE instance, HWND owner, MessageRouter& router);
  ~Win32TrayIcon() override;
  void Listen(TrayInput& tray) { tray_ = &tray; }
  // TrayIcon
  void Show(int icon, const std::string& hint) override;
  // MenuHost
  int Track(const std::vector<MenuNode>& menu) override;
  // Form1's tray slot: the icon's mouse and the taskbar's restart.
  bool OnMessage(UINT msg, WPARAM w, LPARAM l, LRESULT& result) override;
  void Remove();

 private:
  HICON IconOf(int n);
  bool Notify(DWORD action);

  HINSTANCE instance_;
  HWND owner_;
  UINT taskbarCreated_;
  TrayInput* tray_ = NullPort<NullTrayInput>();
  NOTIFYICONDATAW data_{};
  bool added_ = false;
  int iconShown_ = -1;
  HICON icon_ = nullptr;
  // Each picture loaded once: the crop progress animates the icon several times a second.
  std::map<int, HICON> loaded_;
};

}  // namespace zir
