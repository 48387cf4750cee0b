/*
 * Turns the menu file's bytes into a checked entry table, builds the popup tree from those entries
 * and the values stored in the INI files, then hides, numbers and searches that tree and writes
 * its checked state back. ReadMenuFile runs first, and EntryNodes consumes its table, keeping each
 * node's index into it in `entry`. HideByInterface and NumberNodes change that tree in place, and
 * WriteMenuState maps nodes back to entries through the same index. Value rows belong to the
 * nearest non-value entry above them, so the table's order carries meaning. The tray hint and the
 * features line are formatted here as well.
 */
#include "ui/menu_file.h"

#include <functional>
#include <map>

#include "app/settings_catalogue.h"
#include "common/codepage.h"
#include "common/ini_file.h"
#include "common/text.h"

namespace zir {

namespace {

const char kMain[] = "main";

// Either word in any letter case makes the entry a switch even when no value is stored for it.
bool IsSwitchState(const std::string& s) { return EqualsNoCase(s, "true") || EqualsNoCase(s, "false"); }

// A key that an INI file cannot hold would break settings.ini's [main] on the next write-back.
bool UsableKey(const std::string& key) {
  if (key.empty()) return false;
  // Bytes of 0x80 and above pass, so UTF-8 keys are accepted; control characters, '=' and brackets
  // are not.
  for (unsigned char c : key)
    if (c < 0x20 || c == '=' || c == '[' || c == ']') return false;
  return true;
}

bool IsSeparator(const MenuItm& e) { return e.name == kMenuSeparatorKey; }

}  // namespace

MenuFileResult ReadMenuFile(std::string_view bytes, int defInterface) {
  MenuFileResult r;
  const std::string text = TextFileToUtf8(bytes);
  // This only adds one note for the whole file; each line is checked again below and dropped on
  // its own.
  if (text.find('\0') != std::string::npos) r.problems.push_back("menu file holds binary data; its text lines are used");
  bool haveParameter = false;
  bool full = false;
  int lineNo = 0;
  for (const std::string& raw : SplitLines(text)) {
    ++lineNo;
    std::string line = Trim(raw);
    if (line.empty() || StartsWith(line, "//")) continue;
    const std::string where = "menu file line " + std::to_string(lineNo) + ": ";
    if (line.find('\0') != std::string::npos || !IsValidUtf8(line)) {
      r.problems.push_back(where + "not text, left out");
      continue;
    }
    // Once 255 entries are kept, later lines are dropped, but only the first of them is reported;
    // damaged lines are still reported because they are checked before this.
    if (r.entries.size() >= kMaxMenuEntries) {
      if (!full) r.problems.push_back(where + "more than 255 entries, the rest left out");
      full = true;
      continue;
    }
    MenuItm item = ParseDeclarationLine(line, defInterface);
    // A separator ends the current parameter, so a value row directly after "---" is refused.
    if (item.name == kMenuSeparatorKey) {
      r.entries.push_back(item);
      haveParameter = false;
      continue;
    }
    const std::string key = Trim(StripInterfaceTag(item.name));
    if (!UsableKey(key)) {
      r.problems.push_back(where + "no usable key, left out");
      continue;
    }
    if (item.caption.empty()) {
      r.problems.push_back(where + "no caption, left out");
      continue;
    }
    if (item.isValueRow && !haveParameter) {
      r.problems.push_back(where + "a value with no setting before it, left out");
      continue;
    }
    // Set only after every check passed, so value rows under a rejected parameter are refused too.
    if (!item.isValueRow) haveParameter = true;
    r.entries.push_back(std::move(item));
  }
  return r;
}

std::vector<MenuNode> EntryNodes(const std::vector<MenuItm>& entries, IniFile& settings, const Translator& tr) {
  return EntryNodes(entries, settings, settings, tr);
}

std::vector<MenuNode> EntryNodes(const std::vector<MenuItm>& entries, IniFile& settingsIni, IniFile& managerIni,
                                 const Translator& tr) {
  std::vector<MenuNode> out;
  for (size_t i = 0; i < entries.size(); ++i) {
    const MenuItm& e = entries[i];
    // A hidden parameter is skipped here, and its value rows are then skipped at the isValueRow
    // test, so the whole group disappears.
    if (!e.shown) continue;
    MenuNode n;
    n.entry = static_cast<int>(i);
    n.caption = tr.Tr(e.caption);
    if (IsSeparator(e)) {
      n.kind = MenuNode::Separator;
      n.caption.clear();
      out.push_back(std::move(n));
      continue;
    }
    if (e.isValueRow) continue;  // taken with its parameter below
    const std::string key = Trim(StripInterfaceTag(e.name));
    // The catalogue decides whether the value in force lives in ZIRMgr.ini or settings.ini.
    IniFile& settings = FileOfKey(key) == SettingFile::Manager ? managerIni : settingsIni;
    // j stops at the first non-value entry: for [A, v1, v2, B] and i = 0, j = 3 and A becomes a
    // submenu of two radios; for B, j = i + 1, so it is not a submenu.
    size_t j = i + 1;
    while (j < entries.size() && entries[j].isValueRow) ++j;
    if (j > i + 1) {
      n.kind = MenuNode::Submenu;
      const bool stored = settings.HasKey(kMain, key);
      const std::string current = stored ? Trim(settings.ReadString(kMain, key, "")) : "";
      for (size_t k = i + 1; k < j; ++k) {
        const MenuItm& row = entries[k];
        if (!row.shown) continue;
        MenuNode v;
        v.kind = MenuNode::Radio;
        v.entry = static_cast<int>(k);
        v.caption = tr.Tr(row.caption);
        const std::string value = Trim(StripInterfaceTag(row.name));
        // With a stored value the "default" marks are ignored, and a stored value that matches no
        // row leaves every radio unchecked.
        v.checked = stored ? EqualsNoCase(value, current) : EqualsNoCase(row.state, "default");
        n.children.push_back(std::move(v));
      }
    } else if (IsSwitchState(e.state) || settings.HasKey(kMain, key)) {
      n.kind = MenuNode::Check;
      n.checked = settings.HasKey(kMain, key) ? settings.ReadBool(kMain, key, false) : EqualsNoCase(e.state, "true");
    } else {
      n.kind = MenuNode::Command;
    }
    out.push_back(std::move(n));
  }
  return out;
}

namespace {

template <typename F>
void Walk(std::vector<MenuNode>& menu, F&& f) {
  for (MenuNode& n : menu) {
    f(n);
    Walk(n.children, f);
  }
}

}  // namespace

void HideByInterface(std::vector<MenuNode>& menu, int defInterface, bool rizeveduPresent, const Translator& tr) {
  std::vector<std::string> hide;
  bool hideAfterOsd = false;
  if (defInterface == 0) {
    hide = {"Исправление видео", "Приоритет плеера", "Монитор", "Алгоритм выбора профиля", "Сформировать",
            "AVS-скрипт последнего запуска", "Журнал последнего запуска", "Скрытые настройки",
            "Выводить OSD сообщения", "Изменить горячие клавиши", "Остановить работу ZIR"};
    hideAfterOsd = true;
  } else if (defInterface == 1) {
    hide = {"ffdShow деинтерлейс", "Алгоритм выбора профиля", "Сформировать", "Скрытые настройки"};
  }
  if (!rizeveduPresent) {
    hide.push_back("Подсветка RIZevedu");
    hide.push_back("Настроить подсветку RIZevedu...");
  }
  // Node captions are already translated, so the names are translated before they are compared.
  for (std::string& h : hide) h = tr.Tr(h);
  const std::string osd = tr.Tr("Выводить OSD сообщения");
  std::function<void(std::vector<MenuNode>&)> apply = [&](std::vector<MenuNode>& level) {
    for (size_t i = 0; i < level.size(); ++i) {
      for (const std::string& h : hide)
        if (level[i].caption == h) level[i].hidden = true;
      // Hides the item right after the OSD switch on the same level, and only for interface level
      // 0.
      if (hideAfterOsd && level[i].caption == osd && i + 1 < level.size()) level[i + 1].hidden = true;
      apply(level[i].children);
    }
  };
  apply(menu);
}

int NumberNodes(std::vector<MenuNode>& menu, int first) {
  // Pre-order, parent before children: from 100, a submenu with two radios gets 100, 101, 102 and
  // 103 is returned.
  Walk(menu, [&](MenuNode& n) { n.id = first++; });
  return first;
}

const MenuNode* FindNode(const std::vector<MenuNode>& menu, int id, const MenuNode** parent) {
  for (const MenuNode& n : menu) {
    if (n.id == id) return &n;
    if (const MenuNode* c = FindNode(n.children, id, parent)) {
      // The parent is stored only while *parent is still null, by the level that holds the match
      // directly; a top-level match leaves it as it was.
      if (parent && !*parent && c != &n) {
        for (const MenuNode& k : n.children)
          if (&k == c) *parent = &n;
      }
      return c;
    }
  }
  return nullptr;
}

MenuNode* FindCaption(std::vector<MenuNode>& menu, const std::string& caption) {
  MenuNode* found = nullptr;
  Walk(menu, [&](MenuNode& n) {
    // The first match in pre-order wins; later equal captions are never returned.
    if (!found && n.caption == caption) found = &n;
  });
  return found;
}

void WriteMenuState(const std::vector<MenuItm>& entries, const std::vector<MenuNode>& menu, SettingsFiles& settings) {
  std::map<int, const MenuNode*> byEntry;
  Walk(const_cast<std::vector<MenuNode>&>(menu), [&](MenuNode& n) {
    // Code-built nodes (entry -1) are not mapped, so they never write a key.
    if (n.entry >= 0) byEntry[n.entry] = &n;
  });
  for (size_t i = 0; i < entries.size(); ++i) {
    const MenuItm& e = entries[i];
    if (e.isValueRow || IsSeparator(e)) continue;
    const std::string key = Trim(StripInterfaceTag(e.name));
    if (key == "HWZuvadavovadSettings") continue;
    auto it = byEntry.find(static_cast<int>(i));
    // Entries left out of the tree, hidden by their tags, keep their stored value.
    if (it == byEntry.end()) continue;  // not shown at this level: the stored value stays
    const MenuNode& n = *it->second;
    if (n.kind == MenuNode::Submenu) {
      const MenuNode* checked = nullptr;
      // If several children are checked, the last one wins.
      for (const MenuNode& c : n.children)
        if (c.checked) checked = &c;
      // A value the menu does not offer (a crop the profile window set, a hand-edited one) is the user's:
      // it stays as it is.
      if (checked) WriteMenuMirror(settings, key, Trim(StripInterfaceTag(entries[checked->entry].name)));
    } else if (n.kind == MenuNode::Check) {
      WriteMenuMirror(settings, key, n.checked ? "1" : "0");
    }
  }
}

namespace {

// The notification area counts characters, not bytes.
size_t CharCount(const std::string& s) {
  size_t n = 0;
  // Counts bytes that are not UTF-8 continuation bytes (10xxxxxx), one per character.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string FirstChars(const std::string& s, size_t count) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // Returns the bytes before the start of character number count + 1, so exactly `count` whole
    // characters.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == count) return s.substr(0, i);
  }
  return s;
}

}  // namespace

std::string TrayHint(const std::string& status) {
  std::string hint = "ZIR Manager\r" + status;
  const size_t n = CharCount(hint);
  if (n <= 63) return hint;
  // Dropping " fps" removes four characters, so a hint of 64 to 67 characters fits within 63.
  if (n < 68 && EndsWith(hint, " fps")) return hint.substr(0, hint.size() - 4);
  // 60 characters and "..." make 63.
  return FirstChars(hint, 60) + "...";
}

std::string ActiveFeaturesLine(const ActiveFeatures& f, const Translator& tr) {
  std::vector<std::string> parts;
  // The crop part ends with a blank of its own, so joined to a following part it leaves two
  // blanks.
  if (!f.cropValues.empty() && f.cropValues != "0:0:0:0")
    parts.push_back(tr.Tr(f.autoCrop ? "Автоподрезка" : "Подрезка краев") + ": [" + f.cropValues + "] ");
  if (f.deinterlace) parts.push_back(tr.Tr("Деинтерлейс Вкл."));
  if (f.light) parts.push_back(tr.Tr("Подсветка краев"));
  if (f.dropEven) parts.push_back(tr.Tr("Пропустить каждый второй кадр"));
  std::string line;
  for (const std::string& p : parts) line += (line.empty() ? "" : " ") + p;
  return line;
}

}  // namespace zir
