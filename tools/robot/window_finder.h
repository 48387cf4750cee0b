// Top-level windows as the robot sees them, and the criteria that pick one out.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace zir::robot {

struct WindowInfo {
  HWND hwnd = nullptr;
  DWORD pid = 0;
  bool visible = false;
  std::string cls;
  std::string caption;
};

struct WindowMatch {
  std::string cls;          // exact class name
  std::string caption;      // exact caption
  std::string captionHas;   // part of the caption
  DWORD pid = 0;
  HWND hwnd = nullptr;
  bool visibleOnly = false;
  bool Any() const { return !cls.empty() || !caption.empty() || !captionHas.empty() || pid || hwnd; }
};

WindowInfo Describe(HWND hwnd);
// Top-level windows in z-order (message-only windows are not among them).
std::vector<WindowInfo> TopLevelWindows();
bool Matches(const WindowInfo& w, const WindowMatch& m);
std::vector<WindowInfo> FindWindows(const WindowMatch& m);
// Polls every 50 ms until a matching window exists (or, with `gone`, until none does).
bool WaitFor(const WindowMatch& m, int timeoutMs, bool gone, WindowInfo* found);
// "0x0001002A<TAB>pid<TAB>visible<TAB>class<TAB>caption"
std::string FormatWindow(const WindowInfo& w);
std::string HandleText(HWND h);

}  // namespace zir::robot
