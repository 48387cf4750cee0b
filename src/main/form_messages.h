// Form1's power and display messages, handed to the watcher. The messages are never swallowed: the
// form's default processing still runs.
#pragma once
#include <windows.h>

#include "platform/win32/message_router.h"
#include "watcher_host.h"

namespace zir {

class FormMessages : public WindowMessageHandler {
 public:
  explicit FormMessages(WatcherHost& host) : host_(host) {}
  bool OnMessage(UINT msg, WPARAM w, LPARAM, LRESULT&) override {
    PlaybackWatcher* watcher = host_.Watcher();
    if (!watcher) return false;
    if (msg == WM_POWERBROADCAST && w == PBT_APMSUSPEND) watcher->OnSuspend();
    if (msg == WM_POWERBROADCAST && w == PBT_APMRESUMEAUTOMATIC) watcher->OnResume();
    if (msg == WM_DISPLAYCHANGE) watcher->OnDisplayChange();
    // The end of a window move docks the profile and performance windows once they exist.
    return false;
  }

 private:
  WatcherHost& host_;
};

}  // namespace zir
