// The applet window "ZIR Manager" (hidden; its close ends the process) and Form1, the About window that
// owns the three timers and receives the main-window messages.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "platform/win32/message_router.h"
#include "platform/win32/win32_timer.h"

namespace zir {

// Told when the applet closes (menu exit, WM_CLOSE, log-off): the program's orderly end.
class AppletCloseListener {
 public:
  virtual ~AppletCloseListener() = default;
  virtual void OnAppletClose() = 0;
};

struct AboutTexts {
  std::string caption;   // "О Программе ..."
  std::string title;     // product name and version
  std::string date;      // build date
  std::string years;
  std::string authors;
  std::string link;
};

class MainWindows {
 public:
  // Form1's messages go to the router's slots; the applet's close to the listener.
  MainWindows(MessageRouter& router, AppletCloseListener& closing) : router_(router), closing_(closing) {}
  bool Create(HINSTANCE instance);
  void SetAbout(const AboutTexts& t, int scalePpi);
  void ShowAbout();
  HWND Applet() const { return applet_; }
  HWND Form1() const { return form1_; }
  Timer& Timer1() { return *timer1_; }
  Timer& Timer2() { return *timer2_; }
  Timer& Timer3() { return *timer3_; }
  void CloseApplet();   // runs the close path once and ends the message loop
  int RunMessageLoop();

 private:
  static LRESULT CALLBACK AppletProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK Form1Proc(HWND, UINT, WPARAM, LPARAM);
  HWND applet_ = nullptr, form1_ = nullptr;
  HWND labels_[5] = {};
  HWND ok_ = nullptr;
  HFONT font_ = nullptr;
  MessageRouter& router_;
  AppletCloseListener& closing_;
  // Form1's timers, owned by it.
  std::unique_ptr<Win32Timer> timer1_, timer2_, timer3_;
  bool closed_ = false;
};

}  // namespace zir
