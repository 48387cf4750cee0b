#include "app/log.h"
#include "common/ini_file.h"
#include "fuzz_target.h"
#include "platform/clock.h"
#include "platform/memory_filesystem.h"
#include "ui/hot_key_form.h"
#include "ui/hot_key_table.h"

namespace zir {

namespace {
struct CountingRegistrar : HotKeyRegistrar {
  int held = 0;
  bool Register(int, int, int) override { return ++held, true; }
  void Unregister(int) override {}
};
}  // namespace

// Holds for any input (a hotkey.ini value, and the same bytes as a whole hotkey.ini): a value that parses
// gives a letter or digit as its key and modifiers within Alt|Ctrl|Shift|Win, and writing that entry back reads
// again as the same entry; a whole file of any bytes loads without registering more than 13 keys.
ZIR_FUZZ_TARGET(hotkey_value) {
  HotKeyRow entry = DefaultHotKeys()[0];
  if (ParseHotKeyValue(input, entry)) {
    ZIR_FUZZ_CHECK(IsHotKeyCharacter(static_cast<char>(entry.key)));
    ZIR_FUZZ_CHECK((entry.modifiers & ~0x0F) == 0);
    HotKeyRow again = DefaultHotKeys()[0];
    again.enabled = static_cast<uint8_t>(!entry.enabled);
    ZIR_FUZZ_CHECK(ParseHotKeyValue(FormatHotKeyValue(entry), again));
    ZIR_FUZZ_CHECK(again.enabled == entry.enabled && again.modifiers == entry.modifiers && again.key == entry.key);
  }
  const std::optional<uint8_t> field = KeyOfField(std::string(input));
  if (field) ZIR_FUZZ_CHECK((*field >= 'A' && *field <= 'Z') || (*field >= '0' && *field <= '9'));

  MemoryFileSystem fs;
  ManualClock clock;
  Log log(fs, clock);
  fs.AddFile("C:\\ZIR\\Settings\\hotkey.ini", std::string(input));
  IniFile ini(fs, "C:\\ZIR\\Settings\\hotkey.ini");
  CountingRegistrar registrar;
  HotKeySet set(registrar, log);
  set.LoadAndRegisterAll(ini);
  ZIR_FUZZ_CHECK(registrar.held <= static_cast<int>(kHotKeyCount));
}

}  // namespace zir
