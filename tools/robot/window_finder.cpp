/*
 * Lists top-level windows as WindowInfo records (handle, owning process id, visibility, and class
 * and caption in UTF-8 via Narrow), filters them against a WindowMatch in which an empty string,
 * zero or null field sets no condition, and polls until a match appears or disappears. Each
 * FindWindows call takes a fresh snapshot, so WaitFor sees windows created or destroyed between
 * polls.
 */
#include "tools/robot/window_finder.h"

#include <cstdio>

#include "platform/win32/win32_text.h"

namespace zir::robot {

std::string HandleText(HWND h) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%08lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(h)));
  return buf;
}

WindowInfo Describe(HWND hwnd) {
  WindowInfo w;
  w.hwnd = hwnd;
  GetWindowThreadProcessId(hwnd, &w.pid);
  w.visible = IsWindowVisible(hwnd) != FALSE;
  wchar_t buf[1024];
  const int n = GetClassNameW(hwnd, buf, 1024);
  // GetClassNameW returns 0 on failure; clamping n makes that an empty class name.
  w.cls = Narrow(std::wstring(buf, n > 0 ? n : 0));
  const int len = GetWindowTextLengthW(hwnd);
  if (len > 0) {
    // One extra slot for the terminator; the resize then keeps only what was actually copied,
    // since the caption may change between the length query and the copy.
    std::wstring text(static_cast<size_t>(len) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, &text[0], len + 1);
    text.resize(got > 0 ? got : 0);
    w.caption = Narrow(text);
  }
  return w;
}

namespace {
BOOL CALLBACK Collect(HWND hwnd, LPARAM lp) {
  reinterpret_cast<std::vector<WindowInfo>*>(lp)->push_back(Describe(hwnd));
  return TRUE;
}
}  // namespace

std::vector<WindowInfo> TopLevelWindows() {
  std::vector<WindowInfo> out;
  EnumWindows(&Collect, reinterpret_cast<LPARAM>(&out));
  return out;
}

bool Matches(const WindowInfo& w, const WindowMatch& m) {
  if (m.hwnd && w.hwnd != m.hwnd) return false;
  if (!m.cls.empty() && w.cls != m.cls) return false;
  if (!m.caption.empty() && w.caption != m.caption) return false;
  if (!m.captionHas.empty() && w.caption.find(m.captionHas) == std::string::npos) return false;
  if (m.pid && w.pid != m.pid) return false;
  if (m.visibleOnly && !w.visible) return false;
  return true;
}

std::vector<WindowInfo> FindWindows(const WindowMatch& m) {
  std::vector<WindowInfo> out;
  for (auto& w : TopLevelWindows())
    if (Matches(w, m)) out.push_back(std::move(w));
  return out;
}

bool WaitFor(const WindowMatch& m, int timeoutMs, bool gone, WindowInfo* found) {
  // A negative timeout counts as zero, which still allows one search.
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    const auto hits = FindWindows(m);
    if (gone ? hits.empty() : !hits.empty()) {
      // With `gone` the hit list is empty, so `found` is left untouched.
      if (found && !hits.empty()) *found = hits.front();
      return true;
    }
    // The deadline is checked only after a search, so even a timeout of 0 searches once.
    if (GetTickCount64() >= end) return false;
    Sleep(50);
  }
}

std::string FormatWindow(const WindowInfo& w) {
  return HandleText(w.hwnd) + "\t" + std::to_string(w.pid) + "\t" + (w.visible ? "1" : "0") + "\t" + w.cls + "\t" +
         w.caption;
}

}  // namespace zir::robot
