// The applet window "ZIR Manager" (hidden; its close ends the process) and Form1, the About window that
// owns the three timers and receives the main-window messages.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "platform/timer.h"

namespace zir {

class Win32Timer : public Timer {
 public:
  Win32Timer(HWND owner, UINT_PTR id, UINT intervalMs) : owner_(owner), id_(id), interval_(intervalMs) {}
  void SetEnabled(bool on) override;
  bool Enabled() const override { return on_; }
 private:
  HWND owner_;
  UINT_PTR id_;
  UINT interval_;
  bool on_ = false;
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
  // Handlers the rest of the program attaches.
  std::function<void(int timerId)> onTimer;
  // Messages Form1 does not handle itself (copy data, power, display change...). Return true when handled.
  std::function<bool(UINT msg, WPARAM w, LPARAM l, LRESULT& result)> onMessage;
  std::function<void()> onAppletClose;   // the close path: menu exit, WM_CLOSE, log-off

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
  Win32Timer* timer1_ = nullptr;
  Win32Timer* timer2_ = nullptr;
  Win32Timer* timer3_ = nullptr;
  bool closed_ = false;
};

}  // namespace zir
