// The tray menu as data: the entries of ZIRMgr.config and the code-built ones, the popup they make, the
// hint of the tray icon, and the write-back of settings.ini's [main] from the menu. Free functions over
// plain records; the tray (ui/tray.h) puts them on the screen.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/declaration_line.h"
#include "common/translate.h"

namespace zir {

class IniFile;
class SettingsFiles;

// The entry counter of the menu table is one byte.
constexpr std::size_t kMaxMenuEntries = 255;
inline constexpr const char kMenuSeparatorKey[] = "---";

struct MenuFileResult {
  std::vector<MenuItm> entries;
  std::vector<std::string> problems;  // one log line each, in the order met
};

// The entries of the menu file's bytes (ANSI, or UTF-8/UTF-16 with a mark), in file order. A damaged line
// is left out with a line in `problems`; what can be read still makes a menu.
MenuFileResult ReadMenuFile(std::string_view bytes, int defInterface);

// One item of the popup as the tray shows it.
struct MenuNode {
  enum Kind { Command, Check, Radio, Submenu, Separator };
  Kind kind = Command;
  std::string caption;   // as shown (translated)
  bool checked = false;
  bool hidden = false;
  bool disabled = false;  // shown greyed: the choice does not fit the playing video
  bool isDefault = false;
  int entry = -1;        // index into the entry table, or -1 for an item built in code
  int id = 0;            // the command id the popup reports
  int command = 0;       // what choosing the item does, set by the tray (0: the entry's setting, if any)
  std::string argument;  // what a code-built item acts on (a profile's name, an interface level's line)
  std::vector<MenuNode> children;
};

// The entries as popup items: a non-value entry followed by value rows is a submenu
// of radio items, the value in force checked (settings.ini's value, else the row marked "default"); any
// other non-value entry is a check item (a switch, checked from settings.ini, else from its "true" state);
// "---" is a separator. Entries hidden by their "#" tags are left out.
// A key's value in force is read from the file its reader reads (the settings catalogue knows it):
// `manager` for the keys of ZIRMgr.ini, `settings` for the rest.
std::vector<MenuNode> EntryNodes(const std::vector<MenuItm>& entries, IniFile& settings, IniFile& manager,
                                 const Translator& tr);
std::vector<MenuNode> EntryNodes(const std::vector<MenuItm>& entries, IniFile& settings, const Translator& tr);

// Marks hidden the items the interface level does not show (found by translated caption, anywhere in the
// tree), and the lighting items when the lighting program is missing.
void HideByInterface(std::vector<MenuNode>& menu, int defInterface, bool rizeveduPresent, const Translator& tr);

// Numbers the items depth first from `first`; returns the next free id.
int NumberNodes(std::vector<MenuNode>& menu, int first);
const MenuNode* FindNode(const std::vector<MenuNode>& menu, int id, const MenuNode** parent = nullptr);
MenuNode* FindCaption(std::vector<MenuNode>& menu, const std::string& caption);

// Writes the menu's state into settings.ini's [main]: a parameter with value rows under its key with the
// checked row's value (nothing when none is checked: a value the menu does not offer stays), a switch as 1
// or 0. Keys the menu does not list (settings other parts store there) stay as they are.
void WriteMenuState(const std::vector<MenuItm>& entries, const std::vector<MenuNode>& menu, SettingsFiles& settings);

// "ZIR Manager", a line break, the status; cut to fit the notification area's 63 characters.
std::string TrayHint(const std::string& status);

// What the playing video is set up with, as the status shows it beside the conversion.
struct ActiveFeatures {
  bool autoCrop = false;        // the crop values come from the automatic crop
  std::string cropValues;       // "left:top:right:bottom"; empty or "0:0:0:0": no crop
  bool deinterlace = false;     // the decoder reports de-interlacing on
  bool light = false;           // the edge light enlarges the frame
  bool dropEven = false;
};
// The features line: "Автоподрезка: [8:0:8:0] ", "Деинтерлейс Вкл.", ... joined by blanks (translated);
// empty when none is in force.
std::string ActiveFeaturesLine(const ActiveFeatures& f, const Translator& tr);

}  // namespace zir
