// The open popup menu of another process. Under Wine a menu handle cannot be read outside the process that
// made it, so the robot hooks that process's GUI thread with a small library (zirmenuspy.dll) that reads
// the menu in place and hands back its items through a shared page; the robot then picks an item with the
// keys a user would press.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace zir::robot {

// The page the robot and the spy share: the robot asks (state 1), the spy answers (state 2) with one line
// per item, "depth<TAB>kind<TAB>id<TAB>caption", in menu order, each submenu's items after its line.
constexpr wchar_t kMenuSpyPage[] = L"zirrobot.menuspy";
constexpr DWORD kMenuSpyPageSize = 64 * 1024;
struct MenuSpyPage {
  volatile LONG state;
  UINT_PTR popup;  // the "#32768" window whose menu is asked for
  char text[kMenuSpyPageSize - 2 * sizeof(UINT_PTR)];
};

struct PopupItem {
  int depth = 0;
  char kind = 'i';  // 'i' item, 'g' greyed item, 's' separator, 'p' submenu
  long id = 0;
  std::string caption;
};

// The items of the open popup menu `popup` (a visible "#32768" window), read in its own process through
// the spy library beside the robot. False with `error` set when it could not be read in `timeoutMs`.
bool ReadPopupMenu(HWND popup, int timeoutMs, std::vector<PopupItem>& items, std::string& error);

// The keys that choose the item reached by `path` (captions of the submenus, then of the item; "&" is
// ignored): a Down per selectable item up to it, Right to open a submenu (which selects its first item),
// then Enter. Empty when the path names no item.
std::vector<int> KeysToPick(const std::vector<PopupItem>& items, const std::vector<std::string>& path,
                            std::string& error);

// Posts each key to the popup as a key press; the menu's loop in the owner handles them in order.
void PressKeys(HWND popup, const std::vector<int>& keys);

}  // namespace zir::robot
