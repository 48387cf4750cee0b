/*
 * Reads another process's open popup menu and turns a caption path into key presses. ReadPopupMenu
 * loads the spy library from beside the executable, posts a request on the named shared page and
 * hooks the popup's thread so the library answers there. Parse then turns the answer lines into
 * PopupItem values. KeysToPick walks those items by depth to work out the Down, Right and Enter
 * presses, and PressKeys posts them to the popup.
 */
#include "tools/robot/menu_spy.h"

#include <cstdlib>
#include <cstring>

#include "platform/win32/win32_text.h"

namespace zir::robot {

namespace {

// Both sides of a caption comparison pass through this, so "&File" matches "File"; every ampersand
// is dropped, "&&" included.
std::string WithoutAmpersands(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '&') out += c;
  return out;
}

std::vector<PopupItem> Parse(const std::string& text) {
  std::vector<PopupItem> items;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1), t3 = line.find('\t', t2 + 1);
    // Lines with fewer than three tabs are skipped, and everything after the third tab is caption,
    // tabs included. "1\tp\t-1\tRecent" gives depth 1, kind 'p', id -1 and caption "Recent".
    if (t1 == std::string::npos || t2 == std::string::npos || t3 == std::string::npos) continue;
    PopupItem item;
    item.depth = std::atoi(line.substr(0, t1).c_str());
    item.kind = line[t1 + 1];
    item.id = std::strtol(line.substr(t2 + 1, t3 - t2 - 1).c_str(), nullptr, 10);
    item.caption = line.substr(t3 + 1);
    items.push_back(item);
  }
  return items;
}

}  // namespace

bool ReadPopupMenu(HWND popup, int timeoutMs, std::vector<PopupItem>& items, std::string& error) {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring spyPath(self, n);
  // The spy library is looked for in the robot's own directory.
  spyPath = spyPath.substr(0, spyPath.find_last_of(L"\\/") + 1) + L"zirmenuspy.dll";
  HMODULE spy = LoadLibraryW(spyPath.c_str());
  HOOKPROC hook = spy ? reinterpret_cast<HOOKPROC>(GetProcAddress(spy, "MenuSpyHook")) : nullptr;
  if (!hook) {
    error = "cannot load " + Narrow(spyPath);
    return false;
  }
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kMenuSpyPageSize, kMenuSpyPage);
  auto* page = mapping ? static_cast<MenuSpyPage*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
  if (!page) {
    error = "no shared page";
    if (mapping) CloseHandle(mapping);
    return false;
  }
  // The request is written before state becomes 1 through an interlocked exchange, so the hook
  // never sees state 1 with an old popup or text.
  page->text[0] = '\0';
  page->popup = reinterpret_cast<UINT_PTR>(popup);
  InterlockedExchange(&page->state, 1);
  const DWORD thread = GetWindowThreadProcessId(popup, nullptr);
  // Hooks only the popup's thread; the library is the hook's module, so Windows loads it into that
  // process for the hook to run there.
  HHOOK hooked = SetWindowsHookExW(WH_GETMESSAGE, hook, spy, thread);
  bool answered = false;
  if (hooked) {
    // The owner's menu loop takes messages from its queue; one posted message makes it call the hook.
    const DWORD start = GetTickCount();
    // As a do-while, the loop posts and checks at least once even with a time-out of 0. Posting a
    // new WM_NULL every 50 ms keeps the owner's queue from sitting idle until the spy sets state
    // 2.
    do {
      PostMessageW(popup, WM_NULL, 0, 0);
      Sleep(50);
      answered = page->state == 2;
    } while (!answered && GetTickCount() - start < static_cast<DWORD>(timeoutMs));
    UnhookWindowsHookEx(hooked);
  }
  // strnlen bounds the read to the text buffer even if the terminating zero is missing.
  if (answered) items = Parse(std::string(page->text, strnlen(page->text, sizeof page->text)));
  else error = hooked ? "the menu's process did not answer" : "cannot hook the menu's thread";
  UnmapViewOfFile(page);
  CloseHandle(mapping);
  return answered;
}

std::vector<int> KeysToPick(const std::vector<PopupItem>& items, const std::vector<std::string>& path,
                            std::string& error) {
  std::vector<int> keys;
  size_t from = 0, to = items.size();  // the items of the current level
  for (size_t step = 0; step < path.size(); ++step) {
    const int depth = static_cast<int>(step);
    // Counts the non-separator items at this depth up to and including the match, greyed ones too.
    int selectable = 0;
    size_t found = to;
    for (size_t i = from; i < to; ++i) {
      if (items[i].depth != depth || items[i].kind == 's') continue;
      ++selectable;
      if (WithoutAmpersands(items[i].caption) == WithoutAmpersands(path[step])) {
        found = i;
        break;
      }
    }
    if (found == to) {
      error = "no item \"" + path[step] + "\"";
      return {};
    }
    // At the top nothing is selected yet; in an opened submenu its first item already is.
    const int downs = step == 0 ? selectable : selectable - 1;
    // For top-level items Open, separator, Save, picking Save counts 2 selectable items and gives
    // Down, Down, Enter.
    keys.insert(keys.end(), static_cast<size_t>(downs), VK_DOWN);
    if (step + 1 == path.size()) {
      if (items[found].kind == 'p') {
        error = "\"" + path[step] + "\" is a submenu";
        return {};
      }
      keys.push_back(VK_RETURN);
      break;
    }
    if (items[found].kind != 'p') {
      error = "\"" + path[step] + "\" is not a submenu";
      return {};
    }
    keys.push_back(VK_RIGHT);
    // A submenu's items follow its line and continue while the depth is greater, which bounds the
    // next level.
    from = found + 1;
    to = from;
    while (to < items.size() && items[to].depth > depth) ++to;
  }
  return keys;
}

void PressKeys(HWND popup, const std::vector<int>& keys) {
  for (int key : keys) {
    // WM_KEYUP's lParam sets the previous-state and transition bits with a repeat count of 1; the
    // pause paces the keys.
    PostMessageW(popup, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
    PostMessageW(popup, WM_KEYUP, static_cast<WPARAM>(key), static_cast<LPARAM>(0xC0000001u));
    Sleep(30);
  }
}

}  // namespace zir::robot
