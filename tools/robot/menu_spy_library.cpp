// zirmenuspy.dll: loaded by the robot's hook into the process whose popup menu is open, it writes that
// menu's items to the robot's shared page (see menu_spy.h). Kept free of the project's libraries so it
// loads anywhere.
#include <windows.h>

#include <string>

#include "tools/robot/menu_spy.h"

namespace {

using zir::robot::MenuSpyPage;

void Describe(HMENU menu, int depth, std::string& out) {
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    wchar_t caption[512] = {};
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_STATE;
    mi.dwTypeData = caption;
    mi.cch = 511;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mi)) continue;
    char utf8[2048] = {};
    WideCharToMultiByte(CP_UTF8, 0, caption, -1, utf8, sizeof utf8 - 1, nullptr, nullptr);
    const char kind = (mi.fType & MFT_SEPARATOR) ? 's' : mi.hSubMenu ? 'p' : (mi.fState & MFS_GRAYED) ? 'g' : 'i';
    out += std::to_string(depth) + "\t" + kind + "\t" + std::to_string(mi.hSubMenu ? -1 : static_cast<long>(mi.wID)) +
           "\t" + utf8 + "\n";
    if (mi.hSubMenu) Describe(mi.hSubMenu, depth + 1, out);
  }
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK MenuSpyHook(int code, WPARAM w, LPARAM l) {
  HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, zir::robot::kMenuSpyPage);
  if (mapping) {
    auto* page = static_cast<MenuSpyPage*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (page && page->state == 1) {
      HWND popup = reinterpret_cast<HWND>(page->popup);
      // MN_GETHMENU: the menu the popup window shows.
      HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, 0x01E1, 0, 0));
      std::string text;
      if (menu) Describe(menu, 0, text);
      if (text.size() >= sizeof page->text) text.resize(sizeof page->text - 1);
      memcpy(page->text, text.c_str(), text.size() + 1);
      InterlockedExchange(&page->state, 2);
    }
    if (page) UnmapViewOfFile(page);
    CloseHandle(mapping);
  }
  return CallNextHookEx(nullptr, code, w, l);
}
