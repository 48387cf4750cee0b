/*
 * Gives each profile dialog its window plumbing. Create passes the object as the creation
 * parameter. Proc stores it in DWLP_USER at WM_INITDIALOG and hands that message and each later
 * one to the subclass's OnMessage. Messages that arrive before WM_INITDIALOG get FALSE. The free
 * functions measure a window and the work area of its monitor for placing it.
 */
#include "profiles/win32/profile_dialog.h"

#include <commctrl.h>

#include "platform/win32/win32_text.h"

namespace zir {

Box BoxOf(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return {r.left, r.top, r.right, r.bottom};
}

Box WorkAreaOf(HWND h) {
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  HMONITOR m = MonitorFromWindow(h, MONITOR_DEFAULTTOPRIMARY);
  // If the monitor cannot be queried, the work area falls back to SystemParametersInfo.
  if (m && GetMonitorInfoW(m, &mi)) return {mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom};
  RECT r{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return {r.left, r.top, r.right, r.bottom};
}

ProfileDialog::~ProfileDialog() {
  if (!IsOpen()) return;
  // The object is going: the window's last messages must not reach it.
  SetWindowLongPtrW(hwnd_, DWLP_USER, 0);
  // With DWLP_USER cleared, Proc returns FALSE for the WM_DESTROY sent here and never reaches the
  // subclass part, which is already gone.
  DestroyWindow(hwnd_);
}

void ProfileDialog::Destroy() {
  if (IsOpen()) DestroyWindow(hwnd_);
  // hwnd_ is cleared even when the window had already gone, so IsOpen is false afterwards.
  hwnd_ = nullptr;
}

HWND ProfileDialog::Create(const DialogTemplate& t) {
  hwnd_ = CreateDialogIndirectParamW(p_.instance, t.Get(), nullptr, Proc, reinterpret_cast<LPARAM>(this));
  return hwnd_;
}

INT_PTR CALLBACK ProfileDialog::Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // Only WM_INITDIALOG carries the creation parameter, so the object is stored then and read back
  // for every message.
  if (msg == WM_INITDIALOG) SetWindowLongPtrW(h, DWLP_USER, l);
  auto* self = reinterpret_cast<ProfileDialog*>(GetWindowLongPtrW(h, DWLP_USER));
  if (!self) return FALSE;
  // hwnd_ is set here because CreateDialogIndirectParamW has not returned yet while WM_INITDIALOG
  // runs, and OnMessage may already need it.
  if (msg == WM_INITDIALOG) self->hwnd_ = h;
  return self->OnMessage(msg, w, l);
}

ProfileFolders ProfileDialog::ProfileDirs() const {
  return ProgramProfileFolders(p_.state.folders.program, p_.state.folders.Profiles());
}

std::string ProfileDialog::ProfilePath(const std::string& name) const {
  return JoinPath(p_.state.folders.Profiles(), name);
}

std::string ProfileDialog::ControlText(int id) const {
  wchar_t buf[256] = {};
  // Text longer than 255 characters comes back cut to 255.
  GetDlgItemTextW(hwnd_, id, buf, 255);
  return Narrow(buf);
}

void ProfileDialog::SetControlText(int id, const std::string& text) {
  SetDlgItemTextW(hwnd_, id, Wide(text).c_str());
}

void ProfileDialog::AddComboItem(int id, const std::string& text) {
  SendDlgItemMessageW(hwnd_, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

void ProfileDialog::ShowCentred() {
  const Box b = BoxOf(hwnd_), area = WorkAreaOf(hwnd_);
  SetWindowPos(hwnd_, nullptr, area.left + (area.Width() - b.Width()) / 2, area.top + (area.Height() - b.Height()) / 2,
               0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
}

void ProfileDialog::InitControls() {
  // One flag for the whole process, so InitCommonControlsEx runs at the first call only.
  static bool done = false;
  if (done) return;
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  done = true;
}

}  // namespace zir
