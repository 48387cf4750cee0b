/*
 * Keeps a single notification-area icon on the owner window and turns MenuNode trees into popup
 * menus. Show picks the icon by number from a cache of loaded pictures, copies the hint into the
 * tip, and modifies the icon or adds it when it is absent. The constructor asks the router to send
 * the TaskbarCreated message to the tray slot; OnMessage then clears added_ and asks the tray to
 * show the icon again. Right-button release and double-click on the icon go to the TrayInput given
 * by Listen.
 */
#include "ui/win32/win32_tray_icon.h"


#include "platform/win32/win32_text.h"

namespace zir {

namespace {

constexpr UINT kTrayIconId = 1;

// Recurses into submenus; hidden nodes are skipped, and each submenu is attached to its parent, so
// DestroyMenu on the top popup frees it as well.
void Append(HMENU menu, const std::vector<MenuNode>& items) {
  for (const MenuNode& n : items) {
    if (n.hidden) continue;
    if (n.kind == MenuNode::Separator) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const std::wstring caption = Wide(n.caption);
    if (n.kind == MenuNode::Submenu) {
      HMENU sub = CreatePopupMenu();
      Append(sub, n.children);
      AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), caption.c_str());
      continue;
    }
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_ID | MIIM_STRING | MIIM_FTYPE | MIIM_STATE;
    mi.fType = MFT_STRING | (n.kind == MenuNode::Radio ? MFT_RADIOCHECK : 0);
    mi.fState = (n.checked ? MFS_CHECKED : 0) | (n.isDefault ? MFS_DEFAULT : 0) | (n.disabled ? MFS_GRAYED : 0);
    mi.wID = static_cast<UINT>(n.id);
    mi.dwTypeData = const_cast<wchar_t*>(caption.c_str());
    // Inserts by position at the current end, keeping the nodes' order.
    InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &mi);
  }
}

}  // namespace

Win32TrayIcon::Win32TrayIcon(HINSTANCE instance, HWND owner, MessageRouter& router)
    : instance_(instance), owner_(owner), taskbarCreated_(RegisterWindowMessageW(L"TaskbarCreated")) {
  data_.cbSize = sizeof data_;
  data_.hWnd = owner_;
  data_.uID = kTrayIconId;
  data_.uCallbackMessage = kTrayMessage;
  router.AlsoRoute(taskbarCreated_, MessageSlot::Tray);
}

Win32TrayIcon::~Win32TrayIcon() {
  Remove();
  for (const auto& [n, icon] : loaded_) DestroyIcon(icon);
}

// Only successful loads are cached, so a missing picture is looked up again on the next call.
HICON Win32TrayIcon::IconOf(int n) {
  const auto kept = loaded_.find(n);
  if (kept != loaded_.end()) return kept->second;
  // The small-icon size of the monitor's scale, so the picture is not stretched on a scaled desktop.
  const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
  const std::wstring name = L"MYICON" + std::to_wstring(n);
  HICON icon = static_cast<HICON>(LoadImageW(instance_, name.c_str(), IMAGE_ICON, cx, cy, 0));
  if (!icon) icon = static_cast<HICON>(LoadImageW(instance_, L"ZFORM1_TRAYICON1", IMAGE_ICON, cx, cy, 0));
  if (icon) loaded_[n] = icon;
  return icon;
}

bool Win32TrayIcon::Notify(DWORD action) {
  data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  return Shell_NotifyIconW(action, &data_) != FALSE;
}

void Win32TrayIcon::Show(int icon, const std::string& hint) {
  // When loading fails, the previous icon and its number stay, so the tray never shows a null icon
  // after one has been set.
  if (icon != iconShown_ || !icon_) {
    HICON next = IconOf(icon);
    if (next) {
      icon_ = next;
      iconShown_ = icon;
    }
  }
  data_.hIcon = icon_;
  const std::wstring tip = Wide(hint);
  // The tip is truncated to the szTip array, terminator included.
  lstrcpynW(data_.szTip, tip.c_str(), static_cast<int>(sizeof data_.szTip / sizeof data_.szTip[0]));
  // Modifies first; when the icon was never added or the modify fails, it is added, and added_
  // records whether that worked.
  if (!added_ || !Notify(NIM_MODIFY)) added_ = Notify(NIM_ADD);
}

void Win32TrayIcon::Remove() {
  if (!added_) return;
  Shell_NotifyIconW(NIM_DELETE, &data_);
  added_ = false;
}

int Win32TrayIcon::Track(const std::vector<MenuNode>& menu) {
  HMENU popup = CreatePopupMenu();
  Append(popup, menu);
  POINT at;
  GetCursorPos(&at);
  SetForegroundWindow(owner_);
  // TPM_RETURNCMD returns the chosen id, or 0 when the menu is dismissed, and TPM_NONOTIFY sends
  // no WM_COMMAND for it.
  const int id = static_cast<int>(TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0,
                                                 owner_, nullptr));
  // Lets the menu close properly when the user clicks elsewhere next time.
  PostMessageW(owner_, WM_NULL, 0, 0);
  DestroyMenu(popup);
  return id;
}

bool Win32TrayIcon::OnMessage(UINT msg, WPARAM, LPARAM l, LRESULT& result) {
  result = 0;
  if (msg == taskbarCreated_) {
    // The restarted shell has no icon of ours, so the next Show must add it instead of modifying
    // it.
    added_ = false;
    tray_->ShowAgain();
    return true;
  }
  if (msg != kTrayMessage) return false;
  // The low word of lParam carries the mouse message on the icon.
  switch (LOWORD(l)) {
    case WM_RBUTTONUP: tray_->OnRightClick(); break;
    case WM_LBUTTONDBLCLK: tray_->OnDoubleClick(); break;
    default: break;
  }
  return true;
}

}  // namespace zir
