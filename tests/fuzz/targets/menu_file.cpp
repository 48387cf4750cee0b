#include "app/settings.h"
#include "common/codepage.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "fuzz_target.h"
#include "platform/memory_filesystem.h"
#include "ui/menu_file.h"

namespace zir {

// Holds for any input (a ZIRMgr.config): at most 255 entries, all UTF-8; the popup made of them numbers
// every item once, finds each id again, and writing its state back leaves a readable settings file that
// keeps a key the menu does not list.
ZIR_FUZZ_TARGET(menu_file) {
  const MenuFileResult read = ReadMenuFile(input, 1);
  ZIR_FUZZ_CHECK(read.entries.size() <= kMaxMenuEntries);
  for (const MenuItm& e : read.entries)
    ZIR_FUZZ_CHECK(IsValidUtf8(e.name) && IsValidUtf8(e.caption) && IsValidUtf8(e.state));
  for (const std::string& p : read.problems) ZIR_FUZZ_CHECK(IsValidUtf8(p));
  MemoryFileSystem fs;
  const std::string path = "C:\\ZIR\\Settings\\settings.ini";
  fs.AddFile(path, "[main]\r\nHandCrop=8\r\n");
  IniFile settings(fs, path);
  SettingsFiles files(fs);
  files.Open(path, "C:\\ZIR\\Settings\\", "ZIRMgr");
  IdentityTranslator tr;
  std::vector<MenuNode> menu = EntryNodes(read.entries, settings, tr);
  HideByInterface(menu, 0, false, tr);
  const int next = NumberNodes(menu, 100);
  for (int id = 100; id < next; ++id) ZIR_FUZZ_CHECK(FindNode(menu, id) != nullptr);
  WriteMenuState(read.entries, menu, files);
  ZIR_FUZZ_CHECK(IniFile(fs, path).ReadString("main", "HandCrop", "") == "8");
}

}  // namespace zir
